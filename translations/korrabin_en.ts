<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>Errors</name>
    <message>
        <source>Stream read error</source>
        <translation>Stream read error</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Stream write error</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>Bitmap image is not valid</translation>
    </message>
    <message>
        <source>Cannot open file %s</source>
        <translation>Cannot open file %s</translation>
    </message>
    <message>
        <source>Cannot create file %s</source>
        <translation>Cannot create file %s</translation>
    </message>
    <message>
        <source>File signature not match</source>
        <translation>File signature not match</translation>
    </message>
    <message>
        <source>No tiles</source>
        <translation>No tiles</translation>
    </message>
    <message>
        <source>Range check error</source>
        <translation>Range check error</translation>
    </message>
    <message>
        <source>Width of tile bitmap is invalid</source>
        <translation>Width of tile bitmap is invalid</translation>
    </message>
    <message>
        <source>Height of tile bitmap is invalid</source>
        <translation>Height of tile bitmap is invalid</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>VCL 方法</source>
        <translation>VCL method</translation>
    </message>
    <message>
        <source>九大步驟</source>
        <translation>Nine steps</translation>
    </message>
    <message>
        <source>一般貼圖</source>
        <translation>Plain copy</translation>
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
        <translation>Terrain</translation>
    </message>
    <message>
        <source>Terrain (地形)</source>
        <translation>Terrain</translation>
    </message>
    <message>
        <source>可以通過</source>
        <translation>Can be walked through</translation>
    </message>
    <message>
        <source>它是堆放箱子的目的點</source>
        <translation>Target spot for boxes</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Objects (物品)</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>可以推動</source>
        <translation>Can be pushed</translation>
    </message>
    <message>
        <source>它是用來堆放的箱子</source>
        <translation>A box to be stacked</translation>
    </message>
</context>
</TS>
