<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_TW">
<context>
    <name>Errors</name>
    <message>
        <source>Stream read error</source>
        <translation>读取数据流出错</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>写入数据流出错</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>内存不足</translation>
    </message>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>位图图像无效</translation>
    </message>
    <message>
        <source>Cannot open file %s</source>
        <translation>无法打开文件 %s</translation>
    </message>
    <message>
        <source>Cannot create file %s</source>
        <translation>无法创建文件 %s</translation>
    </message>
    <message>
        <source>File signature not match</source>
        <translation>文件签名不符</translation>
    </message>
    <message>
        <source>No tiles</source>
        <translation>没有图片</translation>
    </message>
    <message>
        <source>Range check error</source>
        <translation>范围检查错误</translation>
    </message>
    <message>
        <source>Width of tile bitmap is invalid</source>
        <translation>图片位图的宽度无效</translation>
    </message>
    <message>
        <source>Height of tile bitmap is invalid</source>
        <translation>图片位图的高度无效</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1。</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>VCL 方法</source>
        <translation>VCL 方法</translation>
    </message>
    <message>
        <source>九大步驟</source>
        <translation>九大步骤</translation>
    </message>
    <message>
        <source>一般貼圖</source>
        <translation>一般贴图</translation>
    </message>
    <message>
        <source>Form1</source>
        <translation>Form1</translation>
    </message>
</context>
<context>
    <name>TileKinds</name>
    <message>
        <source>Terrain</source>
        <translation>地形</translation>
    </message>
    <message>
        <source>Terrain (地形)</source>
        <translation>地形</translation>
    </message>
    <message>
        <source>可以通過</source>
        <translation>可以通过</translation>
    </message>
    <message>
        <source>它是堆放箱子的目的點</source>
        <translation>它是堆放箱子的目的点</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>物品</translation>
    </message>
    <message>
        <source>Objects (物品)</source>
        <translation>物品</translation>
    </message>
    <message>
        <source>可以推動</source>
        <translation>可以推动</translation>
    </message>
    <message>
        <source>它是用來堆放的箱子</source>
        <translation>它是用来堆放的箱子</translation>
    </message>
</context>
</TS>
