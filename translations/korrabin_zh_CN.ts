<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_TW">
<context>
    <name>ErrorReasons</name>
    <message>
        <source>權限不足。</source>
        <translation>权限不足。</translation>
    </message>
    <message>
        <source>檔案或資料夾不存在。</source>
        <translation>文件或文件夹不存在。</translation>
    </message>
    <message>
        <source>路徑中有一段不是資料夾。</source>
        <translation>路径中有一段不是文件夹。</translation>
    </message>
    <message>
        <source>這是一個資料夾。</source>
        <translation>这是一个文件夹。</translation>
    </message>
    <message>
        <source>磁碟已滿。</source>
        <translation>磁盘已满。</translation>
    </message>
    <message>
        <source>已超過磁碟配額。</source>
        <translation>已超过磁盘配额。</translation>
    </message>
    <message>
        <source>檔案系統是唯讀的。</source>
        <translation>文件系统是只读的。</translation>
    </message>
    <message>
        <source>檔案太大。</source>
        <translation>文件太大。</translation>
    </message>
    <message>
        <source>檔名太長。</source>
        <translation>文件名太长。</translation>
    </message>
    <message>
        <source>符號連結太多層或繞成了圈。</source>
        <translation>符号链接层数太多或绕成了圈。</translation>
    </message>
    <message>
        <source>讀寫磁碟時發生錯誤。</source>
        <translation>读写磁盘时发生错误。</translation>
    </message>
</context>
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
    <name>ImageDamage</name>
    <message>
        <source>the PNG file ends before its image does</source>
        <translation>PNG 文件在图像结束之前就结束了</translation>
    </message>
    <message>
        <source>PNG: a chunk&apos;s length is past the largest a PNG allows</source>
        <translation>PNG：有一个块的长度超过 PNG 允许的上限</translation>
    </message>
    <message>
        <source>the PNG&apos;s image data ends before the image does</source>
        <translation>PNG 的图像数据在图像结束之前就结束了</translation>
    </message>
    <message>
        <source>the PNG&apos;s image data does not end</source>
        <translation>PNG 的图像数据没有结尾</translation>
    </message>
    <message>
        <source>the PNG&apos;s image data goes on past the image</source>
        <translation>PNG 的图像数据超出了图像</translation>
    </message>
    <message>
        <source>PNG: an IDAT chunk&apos;s checksum is wrong</source>
        <translation>PNG：有一个 IDAT 块的校验码不对</translation>
    </message>
    <message>
        <source>the PNG&apos;s IDAT stream is damaged (%s)</source>
        <translation>PNG 的 IDAT 数据流已损坏（%s）</translation>
    </message>
    <message>
        <source>PNG: an IEND chunk with data</source>
        <translation>PNG：IEND 块带有数据</translation>
    </message>
    <message>
        <source>PNG: the IEND chunk&apos;s checksum is wrong</source>
        <translation>PNG：IEND 块的校验码不对</translation>
    </message>
    <message>
        <source>PNG: a %s chunk after the image data</source>
        <translation>PNG：图像数据之后还有 %s 块</translation>
    </message>
    <message>
        <source>PNG: the %s chunk&apos;s checksum is wrong</source>
        <translation>PNG：%s 块的校验码不对</translation>
    </message>
    <message>
        <source>the PNG&apos;s image data has a row filter PNG does not define</source>
        <translation>PNG 的图像数据使用了 PNG 未定义的行过滤方法</translation>
    </message>
    <message>
        <source>PNG: %s</source>
        <translation>PNG：%s</translation>
    </message>
    <message>
        <source>PNG: no image data</source>
        <translation>PNG：没有图像数据</translation>
    </message>
    <message>
        <source>%s pixels are more than a sheet may hold</source>
        <translation>%s 像素超过一张图片所能容纳的</translation>
    </message>
    <message>
        <source>the BMP file ends within its headers</source>
        <translation>BMP 文件在文件头之中就结束了</translation>
    </message>
    <message>
        <source>the BMP file does not start with BM</source>
        <translation>BMP 文件的开头不是 BM</translation>
    </message>
    <message>
        <source>the BMP&apos;s plane count is %s, not 1</source>
        <translation>BMP 的平面数是 %s，不是 1</translation>
    </message>
    <message>
        <source>the BMP&apos;s width is negative</source>
        <translation>BMP 的宽度是负数</translation>
    </message>
    <message>
        <source>the BMP&apos;s compression %s is not one this program reads</source>
        <translation>BMP 的压缩方式 %s 不是本程序能读的</translation>
    </message>
    <message>
        <source>the BMP&apos;s %s bits per pixel do not go with its header and compression</source>
        <translation>BMP 的每像素 %s 位与它的文件头和压缩方式不符</translation>
    </message>
    <message>
        <source>the BMP is run-length encoded but stores its top row first</source>
        <translation>BMP 以行程编码压缩，却从最上面一行开始存放</translation>
    </message>
    <message>
        <source>the BMP&apos;s colour table of %s entries is past the pixel limit</source>
        <translation>BMP 的颜色表有 %s 项，超过像素的上限</translation>
    </message>
    <message>
        <source>the BMP file ends within its colour table</source>
        <translation>BMP 文件在颜色表之中就结束了</translation>
    </message>
</context>
<context>
    <name>ImportReport</name>
    <message>
        <source>%1 x %2：%3</source>
        <translation>%1 x %2：%3</translation>
    </message>
    <message>
        <source>，</source>
        <translation>，</translation>
    </message>
    <message>
        <source>第 %1 欄補成白色</source>
        <translation>第 %1 栏补成白色</translation>
    </message>
    <message>
        <source>第 %1–%2 欄補成白色</source>
        <translation>第 %1–%2 栏补成白色</translation>
    </message>
    <message>
        <source>捨去 %1 欄與 %2 列</source>
        <translation>舍去 %1 栏与 %2 行</translation>
    </message>
    <message>
        <source>捨去第 %1 欄</source>
        <translation>舍去第 %1 栏</translation>
    </message>
    <message>
        <source>捨去第 %1–%2 欄</source>
        <translation>舍去第 %1–%2 栏</translation>
    </message>
    <message>
        <source>捨去第 %1 列</source>
        <translation>舍去第 %1 行</translation>
    </message>
    <message>
        <source>捨去第 %1–%2 列</source>
        <translation>舍去第 %1–%2 行</translation>
    </message>
    <message>
        <source>%2 張圖片中失去 %1 張</source>
        <translation>%2 张图片中失去 %1 张</translation>
    </message>
    <message>
        <source>%1 個像素不是不透明：去掉透明度，保留顏色</source>
        <translation>%1 个像素不是不透明：去掉透明度，保留颜色</translation>
    </message>
</context>
<context>
    <name>Mosvane</name>
    <message>
        <source>Korrabin圖庫編輯工具</source>
        <translation>Korrabin图库编辑工具</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>製作小組</source>
        <translation>制作小组</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Version 1.0</source>
        <translation>版本 1.0</translation>
    </message>
    <message>
        <source>推箱子遊戲 Korrabin 的圖庫編輯器。歡迎自由使用及轉送，風險自負。</source>
        <translation>推箱子游戏 Korrabin 的图库编辑器。欢迎自由使用及转送，风险自负。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>%1 &lt;%2&gt;</source>
        <translation>%1 &lt;%2&gt;</translation>
    </message>
</context>
<context>
    <name>TDocument</name>
    <message>
        <source>匯入圖檔</source>
        <translation>导入图片</translation>
    </message>
    <message>
        <source>空的檔案</source>
        <translation>空文件</translation>
    </message>
    <message>
        <source>圖塊檔</source>
        <translation>图块文件</translation>
    </message>
    <message>
        <source>BMP 圖檔</source>
        <translation>BMP 图像</translation>
    </message>
    <message>
        <source>PNG 圖檔</source>
        <translation>PNG 图像</translation>
    </message>
    <message>
        <source>JPEG 圖檔</source>
        <translation>JPEG 图像</translation>
    </message>
    <message>
        <source>GIF 圖檔</source>
        <translation>GIF 图像</translation>
    </message>
    <message>
        <source>WebP 圖檔</source>
        <translation>WebP 图像</translation>
    </message>
    <message>
        <source>TIFF 圖檔</source>
        <translation>TIFF 图像</translation>
    </message>
    <message>
        <source>QOI 圖檔</source>
        <translation>QOI 图像</translation>
    </message>
    <message>
        <source>這是%1，不是圖塊檔。</source>
        <translation>这是%1，不是图块文件。</translation>
    </message>
    <message>
        <source>這是%1；只能匯入 BMP 與 PNG 圖檔。</source>
        <translation>这是%1；只能导入 BMP 与 PNG 图像。</translation>
    </message>
    <message>
        <source>%1已損毀：%2。</source>
        <translation>%1已损坏：%2。</translation>
    </message>
    <message>
        <source>%1已損毀，或用了本程式不讀的格式。</source>
        <translation>%1已损坏，或使用了本程序不读的格式。</translation>
    </message>
    <message>
        <source>（更早的步驟已超出記錄上限）</source>
        <translation>（更早的步骤已超出记录上限）</translation>
    </message>
    <message>
        <source>PNG 檔案在圖像結束之前就結束了</source>
        <translation>PNG 文件在图像结束之前就结束了</translation>
    </message>
    <message>
        <source>PNG：有一個區塊的長度超過 PNG 允許的上限</source>
        <translation>PNG：有一个块的长度超过 PNG 允许的上限</translation>
    </message>
    <message>
        <source>PNG 的圖像資料在圖像結束之前就結束了</source>
        <translation>PNG 的图像数据在图像结束之前就结束了</translation>
    </message>
    <message>
        <source>PNG 的圖像資料沒有結尾</source>
        <translation>PNG 的图像数据没有结尾</translation>
    </message>
    <message>
        <source>PNG 的圖像資料超出了圖像</source>
        <translation>PNG 的图像数据超出了图像</translation>
    </message>
    <message>
        <source>PNG：有一個 IDAT 區塊的檢查碼不對</source>
        <translation>PNG：有一个 IDAT 块的校验码不对</translation>
    </message>
    <message>
        <source>PNG 的 IDAT 資料流已損壞（%s）</source>
        <translation>PNG 的 IDAT 数据流已损坏（%s）</translation>
    </message>
    <message>
        <source>PNG：IEND 區塊帶有資料</source>
        <translation>PNG：IEND 块带有数据</translation>
    </message>
    <message>
        <source>PNG：IEND 區塊的檢查碼不對</source>
        <translation>PNG：IEND 块的校验码不对</translation>
    </message>
    <message>
        <source>PNG：圖像資料之後還有 %s 區塊</source>
        <translation>PNG：图像数据之后还有 %s 块</translation>
    </message>
    <message>
        <source>PNG：%s 區塊的檢查碼不對</source>
        <translation>PNG：%s 块的校验码不对</translation>
    </message>
    <message>
        <source>PNG 的圖像資料用了 PNG 沒有定義的列篩選法</source>
        <translation>PNG 的图像数据使用了 PNG 未定义的行过滤方法</translation>
    </message>
    <message>
        <source>PNG：%s</source>
        <translation>PNG：%s</translation>
    </message>
    <message>
        <source>PNG：沒有圖像資料</source>
        <translation>PNG：没有图像数据</translation>
    </message>
    <message>
        <source>%s 像素超過一張圖片所能容納的</source>
        <translation>%s 像素超过一张图片所能容纳的</translation>
    </message>
    <message>
        <source>BMP 檔案在標頭之中就結束了</source>
        <translation>BMP 文件在文件头之中就结束了</translation>
    </message>
    <message>
        <source>BMP 檔案的開頭不是 BM</source>
        <translation>BMP 文件的开头不是 BM</translation>
    </message>
    <message>
        <source>BMP 的平面數是 %s，不是 1</source>
        <translation>BMP 的平面数是 %s，不是 1</translation>
    </message>
    <message>
        <source>BMP 的寬度是負數</source>
        <translation>BMP 的宽度是负数</translation>
    </message>
    <message>
        <source>BMP 的壓縮方式 %s 不是本程式能讀的</source>
        <translation>BMP 的压缩方式 %s 不是本程序能读的</translation>
    </message>
    <message>
        <source>BMP 的每像素 %s 位元與它的標頭和壓縮方式不合</source>
        <translation>BMP 的每像素 %s 位与它的文件头和压缩方式不符</translation>
    </message>
    <message>
        <source>BMP 以行程編碼壓縮，卻從最上面一列開始存放</source>
        <translation>BMP 以行程编码压缩，却从最上面一行开始存放</translation>
    </message>
    <message>
        <source>BMP 的色彩表有 %s 項，超過像素的上限</source>
        <translation>BMP 的颜色表有 %s 项，超过像素的上限</translation>
    </message>
    <message>
        <source>BMP 檔案在色彩表之中就結束了</source>
        <translation>BMP 文件在颜色表之中就结束了</translation>
    </message>
</context>
<context>
    <name>TFileDialogs</name>
    <message>
        <source>Tile Archives (*.TIA)|*.TIA</source>
        <translation>图库文件 (*.TIA)|*.TIA</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp</source>
        <translation>图片 (*.bmp;*.png)|*.bmp;*.png|位图 (*.bmp)|*.bmp</translation>
    </message>
</context>
<context>
    <name>TFlagPanel</name>
    <message>
        <source>資訊及屬性</source>
        <translation>信息及属性</translation>
    </message>
    <message>
        <source>編號:</source>
        <translation>编号:</translation>
    </message>
    <message>
        <source>編號: %1</source>
        <translation>编号: %1</translation>
    </message>
    <message>
        <source>編號: %1 - %2</source>
        <translation>编号: %1 - %2</translation>
    </message>
    <message numerus="yes">
        <source>編號: 已選取 %n 張圖片</source>
        <translation>
            <numerusform>编号: 已选取 %n 张图片</numerusform>
        </translation>
    </message>
    <message>
        <source>編號 %1 的屬性</source>
        <translation>编号 %1 的属性</translation>
    </message>
    <message numerus="yes">
        <source>設定「%1」(%n 張圖片)</source>
        <translation>
            <numerusform>设置「%1」(%n 张图片)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>清除「%1」(%n 張圖片)</source>
        <translation>
            <numerusform>清除「%1」(%n 张图片)</numerusform>
        </translation>
    </message>
    <message>
        <source>沒有符合的圖片，選取不變</source>
        <translation>没有符合的图片，选取不变</translation>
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
    <name>TGoToTileDlg</name>
    <message>
        <source>移至圖片</source>
        <translation>移至图片</translation>
    </message>
    <message>
        <source>圖片編號 (0 - %1):</source>
        <translation>图片编号 (0 - %1):</translation>
    </message>
    <message>
        <source>請輸入圖片編號。</source>
        <translation>请输入图片编号。</translation>
    </message>
    <message>
        <source>圖片編號只能有數字 0 到 9。</source>
        <translation>图片编号只能有数字 0 到 9。</translation>
    </message>
    <message>
        <source>沒有這張圖片: 最後一張的編號是 %1。</source>
        <translation>没有这张图片: 最后一张的编号是 %1。</translation>
    </message>
</context>
<context>
    <name>TImportNote</name>
    <message>
        <source>匯入結果</source>
        <translation>导入结果</translation>
    </message>
    <message>
        <source>匯入圖檔：%1 → %2 張圖片</source>
        <translation>导入图档：%1 → %2 张图片</translation>
    </message>
    <message>
        <source>變更 %1 張、新增 %2 張、移除 %3 張</source>
        <translation>变更 %1 张、新增 %2 张、移除 %3 张</translation>
    </message>
    <message numerus="yes">
        <source>移除的圖片中有 %n 張帶有屬性，可用「復原」取回</source>
        <translation>
            <numerusform>移除的图片中有 %n 张带有属性，可用“复原”取回</numerusform>
        </translation>
    </message>
    <message>
        <source>；</source>
        <translation>；</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>圖片數目:</source>
        <translation>图片数目:</translation>
    </message>
    <message>
        <source>種類:</source>
        <translation>种类:</translation>
    </message>
    <message>
        <source>圖片預覽:</source>
        <translation>图片预览:</translation>
    </message>
    <message>
        <source>圖片屬性:</source>
        <translation>图片属性:</translation>
    </message>
    <message>
        <source>檔案(&amp;F)</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>開新檔案(&amp;N)</source>
        <translation>新建文件(&amp;N)</translation>
    </message>
    <message>
        <source>開啟舊檔(&amp;O)...</source>
        <translation>打开文件(&amp;O)...</translation>
    </message>
    <message>
        <source>儲存(&amp;S)</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>另儲新檔(&amp;A)...</source>
        <translation>另存为(&amp;A)...</translation>
    </message>
    <message>
        <source>匯入圖檔(&amp;I)...</source>
        <translation>导入图片(&amp;I)...</translation>
    </message>
    <message>
        <source>結束(&amp;X)</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>說明(&amp;H)</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>關於(&amp;A)</source>
        <translation>关于(&amp;A)</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>編輯(&amp;E)</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>復原(&amp;U)</source>
        <translation>撤销(&amp;U)</translation>
    </message>
    <message>
        <source>重做(&amp;R)</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>the Undo or Redo item, then the step it takes</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>最近開啟的檔案(&amp;R)</source>
        <translation>最近打开的文件(&amp;R)</translation>
    </message>
    <message>
        <source>選取「%1」的圖片</source>
        <translation>选取“%1”的图片</translation>
    </message>
    <message>
        <source>全選(&amp;A)</source>
        <translation>全选(&amp;A)</translation>
    </message>
    <message>
        <source>選取沒有屬性的圖片</source>
        <translation>选取没有属性的图片</translation>
    </message>
    <message>
        <source>檢視(&amp;V)</source>
        <translation>查看(&amp;V)</translation>
    </message>
    <message>
        <source>顯示屬性標記(&amp;M)</source>
        <translation>显示属性标记(&amp;M)</translation>
    </message>
    <message>
        <source>移至圖片(&amp;G)...</source>
        <translation>移至图片(&amp;G)...</translation>
    </message>
    <message>
        <source>放大(&amp;I)</source>
        <translation>放大(&amp;I)</translation>
    </message>
    <message>
        <source>縮小(&amp;O)</source>
        <translation>缩小(&amp;O)</translation>
    </message>
    <message>
        <source>實際大小 100%(&amp;R)</source>
        <translation>实际大小 100%(&amp;R)</translation>
    </message>
    <message>
        <source>符合寬度(&amp;W)</source>
        <translation>适合宽度(&amp;W)</translation>
    </message>
    <message>
        <source>狀態列(&amp;S)</source>
        <translation>状态栏(&amp;S)</translation>
    </message>
    <message>
        <source>%1	%2</source>
        <comment>a flag&apos;s item: the box&apos;s caption, then its key</comment>
        <translation>%1	%2</translation>
    </message>
    <message>
        <source>重新匯入圖檔(&amp;E)</source>
        <translation>重新导入图档(&amp;E)</translation>
    </message>
</context>
<context>
    <name>TOpenPictureDialog</name>
    <message>
        <source>(None)</source>
        <translation>(无)</translation>
    </message>
</context>
<context>
    <name>TQuestions</name>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>要儲存對 %1 所做的變更嗎？</source>
        <translation>要保存对 %1 所做的更改吗？</translation>
    </message>
    <message>
        <source>儲存(&amp;S)</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>不儲存(&amp;N)</source>
        <translation>不保存(&amp;N)</translation>
    </message>
    <message>
        <source>檔案 %1 已被刪除。要儲存它嗎？</source>
        <translation>文件 %1 已被删除。要保存它吗？</translation>
    </message>
    <message>
        <source>檔案 %1 已被其他程式修改。要覆寫它、重新載入，還是取消？</source>
        <translation>文件 %1 已被其他程序修改。要覆盖它、重新加载，还是取消？</translation>
    </message>
    <message>
        <source>覆寫(&amp;O)</source>
        <translation>覆盖(&amp;O)</translation>
    </message>
    <message>
        <source>重新載入(&amp;R)</source>
        <translation>重新加载(&amp;R)</translation>
    </message>
    <message>
        <source>檔案 %1 已被其他程式修改。要重新載入嗎？</source>
        <translation>文件 %1 已被其他程序修改。要重新加载吗？</translation>
    </message>
    <message>
        <source>檔案 %1 的圖片少了 %2 個位元組：缺少的像素顯示為黑色，儲存後也會以黑色寫入檔案。</source>
        <translation>文件 %1 的图片少了 %2 个字节：缺少的像素显示为黑色，保存后也会以黑色写入文件。</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>檔案 %1 的圖片少了 %2 個位元組，缺少的像素會以黑色寫入檔案。要儲存嗎？</source>
        <translation>文件 %1 的图片少了 %2 个字节，缺少的像素会以黑色写入文件。要保存吗？</translation>
    </message>
    <message>
        <source>圖檔 %1 已被其他程式修改。要重新匯入嗎？</source>
        <translation>图档 %1 已被其他程序修改。要重新导入吗？</translation>
    </message>
    <message>
        <source>重新匯入(&amp;I)</source>
        <translation>重新导入(&amp;I)</translation>
    </message>
</context>
<context>
    <name>TRecentFiles</name>
    <message>
        <source>清除清單</source>
        <translation>清除列表</translation>
    </message>
</context>
<context>
    <name>TStatusLine</name>
    <message numerus="yes">
        <source>%n 張圖片</source>
        <translation>
            <numerusform>%n 张图片</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>選取: 編號 %1</source>
        <translation>选取: 编号 %1</translation>
    </message>
    <message numerus="yes">
        <source>選取: 編號 %1 - %2 (%n 張)</source>
        <translation>
            <numerusform>选取: 编号 %1 - %2 (%n 张)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>選取: %n 張圖片</source>
        <translation>
            <numerusform>选取: %n 张图片</numerusform>
        </translation>
    </message>
    <message>
        <source>縮放: %1%</source>
        <translation>缩放: %1%</translation>
    </message>
</context>
<context>
    <name>TTileCells</name>
    <message>
        <source>編號 %1</source>
        <translation>编号 %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>、</translation>
    </message>
    <message>
        <source>（這次匯入變更）</source>
        <translation>（这次导入变更）</translation>
    </message>
</context>
<context>
    <name>TTileKindDlg</name>
    <message>
        <source>請選擇檔案種類...</source>
        <translation>请选择文件种类...</translation>
    </message>
    <message>
        <source>確定(&amp;O)</source>
        <translation>确定(&amp;O)</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>取消(&amp;C)</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>种类</translation>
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
