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
    <name>FileKinds</name>
    <message>
        <source>an empty file</source>
        <translation>an empty file</translation>
    </message>
    <message>
        <source>a tile archive</source>
        <translation>a tile archive</translation>
    </message>
    <message>
        <source>a BMP image</source>
        <translation>a BMP image</translation>
    </message>
    <message>
        <source>a PNG image</source>
        <translation>a PNG image</translation>
    </message>
    <message>
        <source>a JPEG image</source>
        <translation>a JPEG image</translation>
    </message>
    <message>
        <source>a GIF image</source>
        <translation>a GIF image</translation>
    </message>
    <message>
        <source>a WebP image</source>
        <translation>a WebP image</translation>
    </message>
    <message>
        <source>a TIFF image</source>
        <translation>a TIFF image</translation>
    </message>
    <message>
        <source>a QOI image</source>
        <translation>a QOI image</translation>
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
