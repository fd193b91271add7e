<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>ErrorReasons</name>
    <message>
        <source>權限不足。</source>
        <translation>Permission denied.</translation>
    </message>
    <message>
        <source>檔案或資料夾不存在。</source>
        <translation>No such file or folder.</translation>
    </message>
    <message>
        <source>路徑中有一段不是資料夾。</source>
        <translation>A part of the path is not a folder.</translation>
    </message>
    <message>
        <source>這是一個資料夾。</source>
        <translation>This is a folder.</translation>
    </message>
    <message>
        <source>磁碟已滿。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>已超過磁碟配額。</source>
        <translation>The disk quota is exceeded.</translation>
    </message>
    <message>
        <source>檔案系統是唯讀的。</source>
        <translation>The file system is read-only.</translation>
    </message>
    <message>
        <source>檔案太大。</source>
        <translation>The file is too large.</translation>
    </message>
    <message>
        <source>檔名太長。</source>
        <translation>The file name is too long.</translation>
    </message>
    <message>
        <source>符號連結太多層或繞成了圈。</source>
        <translation>Too many levels of symbolic links, or a loop of them.</translation>
    </message>
    <message>
        <source>讀寫磁碟時發生錯誤。</source>
        <translation>An input/output error on the disk.</translation>
    </message>
</context>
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
    <name>ImageDamage</name>
    <message>
        <source>the PNG file ends before its image does</source>
        <translation>the PNG file ends before its image does</translation>
    </message>
    <message>
        <source>PNG: a chunk&apos;s length is past the largest a PNG allows</source>
        <translation>PNG: a chunk&apos;s length is past the largest a PNG allows</translation>
    </message>
    <message>
        <source>the PNG&apos;s image data ends before the image does</source>
        <translation>the PNG&apos;s image data ends before the image does</translation>
    </message>
    <message>
        <source>the PNG&apos;s image data does not end</source>
        <translation>the PNG&apos;s image data does not end</translation>
    </message>
    <message>
        <source>the PNG&apos;s image data goes on past the image</source>
        <translation>the PNG&apos;s image data goes on past the image</translation>
    </message>
    <message>
        <source>PNG: an IDAT chunk&apos;s checksum is wrong</source>
        <translation>PNG: an IDAT chunk&apos;s checksum is wrong</translation>
    </message>
    <message>
        <source>the PNG&apos;s IDAT stream is damaged (%s)</source>
        <translation>the PNG&apos;s IDAT stream is damaged (%s)</translation>
    </message>
    <message>
        <source>PNG: an IEND chunk with data</source>
        <translation>PNG: an IEND chunk with data</translation>
    </message>
    <message>
        <source>PNG: the IEND chunk&apos;s checksum is wrong</source>
        <translation>PNG: the IEND chunk&apos;s checksum is wrong</translation>
    </message>
    <message>
        <source>PNG: a %s chunk after the image data</source>
        <translation>PNG: a %s chunk after the image data</translation>
    </message>
    <message>
        <source>PNG: the %s chunk&apos;s checksum is wrong</source>
        <translation>PNG: the %s chunk&apos;s checksum is wrong</translation>
    </message>
    <message>
        <source>the PNG&apos;s image data has a row filter PNG does not define</source>
        <translation>the PNG&apos;s image data has a row filter PNG does not define</translation>
    </message>
    <message>
        <source>PNG: %s</source>
        <translation>PNG: %s</translation>
    </message>
    <message>
        <source>PNG: no image data</source>
        <translation>PNG: no image data</translation>
    </message>
    <message>
        <source>%s pixels are more than a sheet may hold</source>
        <translation>%s pixels are more than a sheet may hold</translation>
    </message>
    <message>
        <source>the BMP file ends within its headers</source>
        <translation>the BMP file ends within its headers</translation>
    </message>
    <message>
        <source>the BMP file does not start with BM</source>
        <translation>the BMP file does not start with BM</translation>
    </message>
    <message>
        <source>the BMP&apos;s plane count is %s, not 1</source>
        <translation>the BMP&apos;s plane count is %s, not 1</translation>
    </message>
    <message>
        <source>the BMP&apos;s width is negative</source>
        <translation>the BMP&apos;s width is negative</translation>
    </message>
    <message>
        <source>the BMP&apos;s compression %s is not one this program reads</source>
        <translation>the BMP&apos;s compression %s is not one this program reads</translation>
    </message>
    <message>
        <source>the BMP&apos;s %s bits per pixel do not go with its header and compression</source>
        <translation>the BMP&apos;s %s bits per pixel do not go with its header and compression</translation>
    </message>
    <message>
        <source>the BMP is run-length encoded but stores its top row first</source>
        <translation>the BMP is run-length encoded but stores its top row first</translation>
    </message>
    <message>
        <source>the BMP&apos;s colour table of %s entries is past the pixel limit</source>
        <translation>the BMP&apos;s colour table of %s entries is past the pixel limit</translation>
    </message>
    <message>
        <source>the BMP file ends within its colour table</source>
        <translation>the BMP file ends within its colour table</translation>
    </message>
</context>
<context>
    <name>ImportReport</name>
    <message>
        <source>%1 x %2：%3</source>
        <translation>%1 x %2: %3</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>第 %1 欄補成白色</source>
        <translation>column %1 filled with white</translation>
    </message>
    <message>
        <source>第 %1–%2 欄補成白色</source>
        <translation>columns %1–%2 filled with white</translation>
    </message>
    <message>
        <source>捨去 %1 欄與 %2 列</source>
        <translation>%1 columns and %2 rows dropped</translation>
    </message>
    <message>
        <source>捨去第 %1 欄</source>
        <translation>column %1 dropped</translation>
    </message>
    <message>
        <source>捨去第 %1–%2 欄</source>
        <translation>columns %1–%2 dropped</translation>
    </message>
    <message>
        <source>捨去第 %1 列</source>
        <translation>row %1 dropped</translation>
    </message>
    <message>
        <source>捨去第 %1–%2 列</source>
        <translation>rows %1–%2 dropped</translation>
    </message>
    <message>
        <source>%2 張圖片中失去 %1 張</source>
        <translation>%1 of %2 tiles lost</translation>
    </message>
    <message>
        <source>%1 個像素不是不透明：去掉透明度，保留顏色</source>
        <translation>%1 pixels not opaque: their alpha dropped, colours kept</translation>
    </message>
</context>
<context>
    <name>Mosvane</name>
    <message>
        <source>Korrabin圖庫編輯工具</source>
        <translation>Korrabin Tile Editor</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>製作小組</source>
        <translation>The team</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version 1.0</source>
        <translation>Version 1.0</translation>
    </message>
    <message>
        <source>推箱子遊戲 Korrabin 的圖庫編輯器。歡迎自由使用及轉送，風險自負。</source>
        <translation>Tile editor of the puzzle game Korrabin. Free to use and share, at your own risk.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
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
        <translation>Import Picture</translation>
    </message>
    <message>
        <source>空的檔案</source>
        <translation>an empty file</translation>
    </message>
    <message>
        <source>圖塊檔</source>
        <translation>a tile archive</translation>
    </message>
    <message>
        <source>BMP 圖檔</source>
        <translation>a BMP image</translation>
    </message>
    <message>
        <source>PNG 圖檔</source>
        <translation>a PNG image</translation>
    </message>
    <message>
        <source>JPEG 圖檔</source>
        <translation>a JPEG image</translation>
    </message>
    <message>
        <source>GIF 圖檔</source>
        <translation>a GIF image</translation>
    </message>
    <message>
        <source>WebP 圖檔</source>
        <translation>a WebP image</translation>
    </message>
    <message>
        <source>TIFF 圖檔</source>
        <translation>a TIFF image</translation>
    </message>
    <message>
        <source>QOI 圖檔</source>
        <translation>a QOI image</translation>
    </message>
    <message>
        <source>這是%1，不是圖塊檔。</source>
        <translation>This is %1, not a tile archive.</translation>
    </message>
    <message>
        <source>這是%1；只能匯入 BMP 與 PNG 圖檔。</source>
        <translation>This is %1; only BMP and PNG images can be imported.</translation>
    </message>
    <message>
        <source>%1已損毀：%2。</source>
        <translation>This is %1, and it is damaged: %2.</translation>
    </message>
    <message>
        <source>%1已損毀，或用了本程式不讀的格式。</source>
        <translation>This is %1, damaged or in a form this program does not read.</translation>
    </message>
    <message>
        <source>（更早的步驟已超出記錄上限）</source>
        <translation> (earlier steps are past the history&apos;s limit)</translation>
    </message>
    <message>
        <source>PNG 檔案在圖像結束之前就結束了</source>
        <translation>the PNG file ends before its image does</translation>
    </message>
    <message>
        <source>PNG：有一個區塊的長度超過 PNG 允許的上限</source>
        <translation>PNG: a chunk&apos;s length is past the largest a PNG allows</translation>
    </message>
    <message>
        <source>PNG 的圖像資料在圖像結束之前就結束了</source>
        <translation>the PNG&apos;s image data ends before the image does</translation>
    </message>
    <message>
        <source>PNG 的圖像資料沒有結尾</source>
        <translation>the PNG&apos;s image data does not end</translation>
    </message>
    <message>
        <source>PNG 的圖像資料超出了圖像</source>
        <translation>the PNG&apos;s image data goes on past the image</translation>
    </message>
    <message>
        <source>PNG：有一個 IDAT 區塊的檢查碼不對</source>
        <translation>PNG: an IDAT chunk&apos;s checksum is wrong</translation>
    </message>
    <message>
        <source>PNG 的 IDAT 資料流已損壞（%s）</source>
        <translation>the PNG&apos;s IDAT stream is damaged (%s)</translation>
    </message>
    <message>
        <source>PNG：IEND 區塊帶有資料</source>
        <translation>PNG: an IEND chunk with data</translation>
    </message>
    <message>
        <source>PNG：IEND 區塊的檢查碼不對</source>
        <translation>PNG: the IEND chunk&apos;s checksum is wrong</translation>
    </message>
    <message>
        <source>PNG：圖像資料之後還有 %s 區塊</source>
        <translation>PNG: a %s chunk after the image data</translation>
    </message>
    <message>
        <source>PNG：%s 區塊的檢查碼不對</source>
        <translation>PNG: the %s chunk&apos;s checksum is wrong</translation>
    </message>
    <message>
        <source>PNG 的圖像資料用了 PNG 沒有定義的列篩選法</source>
        <translation>the PNG&apos;s image data has a row filter PNG does not define</translation>
    </message>
    <message>
        <source>PNG：%s</source>
        <translation>PNG: %s</translation>
    </message>
    <message>
        <source>PNG：沒有圖像資料</source>
        <translation>PNG: no image data</translation>
    </message>
    <message>
        <source>%s 像素超過一張圖片所能容納的</source>
        <translation>%s pixels are more than a sheet may hold</translation>
    </message>
    <message>
        <source>BMP 檔案在標頭之中就結束了</source>
        <translation>the BMP file ends within its headers</translation>
    </message>
    <message>
        <source>BMP 檔案的開頭不是 BM</source>
        <translation>the BMP file does not start with BM</translation>
    </message>
    <message>
        <source>BMP 的平面數是 %s，不是 1</source>
        <translation>the BMP&apos;s plane count is %s, not 1</translation>
    </message>
    <message>
        <source>BMP 的寬度是負數</source>
        <translation>the BMP&apos;s width is negative</translation>
    </message>
    <message>
        <source>BMP 的壓縮方式 %s 不是本程式能讀的</source>
        <translation>the BMP&apos;s compression %s is not one this program reads</translation>
    </message>
    <message>
        <source>BMP 的每像素 %s 位元與它的標頭和壓縮方式不合</source>
        <translation>the BMP&apos;s %s bits per pixel do not go with its header and compression</translation>
    </message>
    <message>
        <source>BMP 以行程編碼壓縮，卻從最上面一列開始存放</source>
        <translation>the BMP is run-length encoded but stores its top row first</translation>
    </message>
    <message>
        <source>BMP 的色彩表有 %s 項，超過像素的上限</source>
        <translation>the BMP&apos;s colour table of %s entries is past the pixel limit</translation>
    </message>
    <message>
        <source>BMP 檔案在色彩表之中就結束了</source>
        <translation>the BMP file ends within its colour table</translation>
    </message>
</context>
<context>
    <name>TFileDialogs</name>
    <message>
        <source>Tile Archives (*.TIA)|*.TIA</source>
        <translation>Tile Archives (*.TIA)|*.TIA</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp</source>
        <translation>Pictures (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp</translation>
    </message>
</context>
<context>
    <name>TFlagPanel</name>
    <message>
        <source>資訊及屬性</source>
        <translation>Tile and flags</translation>
    </message>
    <message>
        <source>編號:</source>
        <translation>Tile:</translation>
    </message>
    <message>
        <source>編號: %1</source>
        <translation>Tile: %1</translation>
    </message>
    <message>
        <source>編號: %1 - %2</source>
        <translation>Tiles: %1 - %2</translation>
    </message>
    <message numerus="yes">
        <source>編號: 已選取 %n 張圖片</source>
        <translation>
            <numerusform>Tiles: %n selected</numerusform>
            <numerusform>Tiles: %n selected</numerusform>
        </translation>
    </message>
    <message>
        <source>編號 %1 的屬性</source>
        <translation>Flags of tile %1</translation>
    </message>
    <message numerus="yes">
        <source>設定「%1」(%n 張圖片)</source>
        <translation>
            <numerusform>Set &quot;%1&quot; (%n tile)</numerusform>
            <numerusform>Set &quot;%1&quot; (%n tiles)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>清除「%1」(%n 張圖片)</source>
        <translation>
            <numerusform>Clear &quot;%1&quot; (%n tile)</numerusform>
            <numerusform>Clear &quot;%1&quot; (%n tiles)</numerusform>
        </translation>
    </message>
    <message>
        <source>沒有符合的圖片，選取不變</source>
        <translation>No tile matches; the selection stays</translation>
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
    <name>TGoToTileDlg</name>
    <message>
        <source>移至圖片</source>
        <translation>Go to Tile</translation>
    </message>
    <message>
        <source>圖片編號 (0 - %1):</source>
        <translation>Tile number (0 - %1):</translation>
    </message>
    <message>
        <source>請輸入圖片編號。</source>
        <translation>Type a tile number.</translation>
    </message>
    <message>
        <source>圖片編號只能有數字 0 到 9。</source>
        <translation>A tile number has only the digits 0 to 9.</translation>
    </message>
    <message>
        <source>沒有這張圖片: 最後一張的編號是 %1。</source>
        <translation>There is no such tile: the last one is number %1.</translation>
    </message>
</context>
<context>
    <name>TImportNote</name>
    <message>
        <source>匯入結果</source>
        <translation>Import result</translation>
    </message>
    <message>
        <source>匯入圖檔：%1 → %2 張圖片</source>
        <translation>Import: %1 → %2 tiles</translation>
    </message>
    <message>
        <source>變更 %1 張、新增 %2 張、移除 %3 張</source>
        <translation>%1 changed, %2 added, %3 removed</translation>
    </message>
    <message numerus="yes">
        <source>移除的圖片中有 %n 張帶有屬性，可用「復原」取回</source>
        <translation>
            <numerusform>%n removed tile had flags: Undo brings them back</numerusform>
            <numerusform>%n removed tiles had flags: Undo brings them back</numerusform>
        </translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Untitled</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>圖片數目:</source>
        <translation>Tiles:</translation>
    </message>
    <message>
        <source>種類:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>圖片預覽:</source>
        <translation>Preview:</translation>
    </message>
    <message>
        <source>圖片屬性:</source>
        <translation>Attributes:</translation>
    </message>
    <message>
        <source>檔案(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>開新檔案(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>開啟舊檔(&amp;O)...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>儲存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>另儲新檔(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>匯入圖檔(&amp;I)...</source>
        <translation>&amp;Import Picture...</translation>
    </message>
    <message>
        <source>結束(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>說明(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>關於(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>編輯(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>復原(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>重做(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>the Undo or Redo item, then the step it takes</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>最近開啟的檔案(&amp;R)</source>
        <translation>&amp;Recent Files</translation>
    </message>
    <message>
        <source>選取「%1」的圖片</source>
        <translation>Select Tiles That “%1”</translation>
    </message>
    <message>
        <source>全選(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>選取沒有屬性的圖片</source>
        <translation>Select Tiles Without Flags</translation>
    </message>
    <message>
        <source>檢視(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>顯示屬性標記(&amp;M)</source>
        <translation>Show Flag &amp;Marks</translation>
    </message>
    <message>
        <source>移至圖片(&amp;G)...</source>
        <translation>&amp;Go to Tile...</translation>
    </message>
    <message>
        <source>放大(&amp;I)</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>縮小(&amp;O)</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>實際大小 100%(&amp;R)</source>
        <translation>&amp;Actual Size 100%</translation>
    </message>
    <message>
        <source>符合寬度(&amp;W)</source>
        <translation>Fit &amp;Width</translation>
    </message>
    <message>
        <source>狀態列(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>%1	%2</source>
        <comment>a flag&apos;s item: the box&apos;s caption, then its key</comment>
        <translation>%1	%2</translation>
    </message>
    <message>
        <source>重新匯入圖檔(&amp;E)</source>
        <translation>R&amp;e-import Picture</translation>
    </message>
</context>
<context>
    <name>TOpenPictureDialog</name>
    <message>
        <source>(None)</source>
        <translation>(None)</translation>
    </message>
</context>
<context>
    <name>TQuestions</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>要儲存對 %1 所做的變更嗎？</source>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>儲存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>不儲存(&amp;N)</source>
        <translation>Do&amp;n&apos;t Save</translation>
    </message>
    <message>
        <source>檔案 %1 已被刪除。要儲存它嗎？</source>
        <translation>The file %1 has been deleted. Save it again?</translation>
    </message>
    <message>
        <source>檔案 %1 已被其他程式修改。要覆寫它、重新載入，還是取消？</source>
        <translation>The file %1 has been changed by another program. Overwrite it, reload it, or cancel?</translation>
    </message>
    <message>
        <source>覆寫(&amp;O)</source>
        <translation>&amp;Overwrite</translation>
    </message>
    <message>
        <source>重新載入(&amp;R)</source>
        <translation>&amp;Reload</translation>
    </message>
    <message>
        <source>檔案 %1 已被其他程式修改。要重新載入嗎？</source>
        <translation>The file %1 has been changed by another program. Reload it?</translation>
    </message>
    <message>
        <source>檔案 %1 的圖片少了 %2 個位元組：缺少的像素顯示為黑色，儲存後也會以黑色寫入檔案。</source>
        <translation>The sheet of %1 is %2 bytes short: the missing pixels show black, and saving writes them black into the file.</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>檔案 %1 的圖片少了 %2 個位元組，缺少的像素會以黑色寫入檔案。要儲存嗎？</source>
        <translation>The sheet of %1 is %2 bytes short; saving writes the missing pixels black into the file. Save it?</translation>
    </message>
    <message>
        <source>圖檔 %1 已被其他程式修改。要重新匯入嗎？</source>
        <translation>The picture %1 was changed by another program. Import it again?</translation>
    </message>
    <message>
        <source>重新匯入(&amp;I)</source>
        <translation>&amp;Import Again</translation>
    </message>
</context>
<context>
    <name>TRecentFiles</name>
    <message>
        <source>清除清單</source>
        <translation>Clear List</translation>
    </message>
</context>
<context>
    <name>TStatusLine</name>
    <message numerus="yes">
        <source>%n 張圖片</source>
        <translation>
            <numerusform>%n tile</numerusform>
            <numerusform>%n tiles</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>選取: 編號 %1</source>
        <translation>Selected: tile %1</translation>
    </message>
    <message numerus="yes">
        <source>選取: 編號 %1 - %2 (%n 張)</source>
        <translation>
            <numerusform>Selected: tiles %1 - %2 (%n tile)</numerusform>
            <numerusform>Selected: tiles %1 - %2 (%n tiles)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>選取: %n 張圖片</source>
        <translation>
            <numerusform>Selected: %n tile</numerusform>
            <numerusform>Selected: %n tiles</numerusform>
        </translation>
    </message>
    <message>
        <source>縮放: %1%</source>
        <translation>Zoom: %1%</translation>
    </message>
</context>
<context>
    <name>TTileCells</name>
    <message>
        <source>編號 %1</source>
        <translation>Tile %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>（這次匯入變更）</source>
        <translation> (changed by the last import)</translation>
    </message>
</context>
<context>
    <name>TTileKindDlg</name>
    <message>
        <source>請選擇檔案種類...</source>
        <translation>Choose the file kind...</translation>
    </message>
    <message>
        <source>確定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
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
