// The document's Save and Open as the disk sees them: the stored sheet copied for a save of flags alone, a
// short sheet told and written whole, the archive's lock against a second writer, and the reasons its
// failures carry.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <functional>
#include <vector>

#include "document.h"
#include "errors.h"
#include "fixtures.h"
#include "guard.h"
#include "paths.h"
#include "streams.h"
#include "tiles.h"

namespace {

class DocumentSaveTest : public ::testing::Test {
protected:
    QString File(const char* name) const { return Dir.filePath(QLatin1String(name)); }

    QTemporaryDir Dir;
    TDocument Document;
};

// The first byte of the archive's sheet: after the signature, the kind, the count field and the bytes.
std::size_t SheetAt(const TAttrTiles& tiles) { return std::size_t(tiles.SheetOffset()); }

// A save of ticks copies the sheet as stored, with bytes of its own that a full save would not write (the
// BMP header's reserved field); after an import the sheet is the set's, written in full.
TEST_F(DocumentSaveTest, ASaveOfFlagsAloneKeepsTheStoredSheet) {
    const QString path = File("a.TIA");
    WriteArchive<TTerrTiles>(path, 2, -1, [](int) { return std::uint8_t(0); });
    Document.Open(path);
    const std::size_t sheet = SheetAt(Document.Tiles());
    std::vector<unsigned char> stored = ReadBytes(path);
    stored[sheet + 6] = 0x5A;  // bfReserved1: readers skip it, the writer puts 0
    WriteBytes(path, stored);
    Document.Open(path);

    Document.ChangeAttrs({3}, {1}, QStringLiteral("tick"));
    ASSERT_EQ(Document.Save(path), TDiskChange::None);
    std::vector<unsigned char> expected = stored;
    expected[sheet - 20 + 3] = 1;
    EXPECT_EQ(ReadBytes(path), expected);

    const QString picture = File("sheet.bmp");
    WriteSheetRows(picture, 2);
    Document.Open(path);
    Document.Import(picture);
    Document.Undo();  // back where it was opened: still a sheet of the set's own
    ASSERT_EQ(Document.Save(path), TDiskChange::None);
    const std::vector<unsigned char> full = ReadBytes(path);
    ASSERT_EQ(full.size(), expected.size());
    EXPECT_EQ(full[sheet + 6], 0);
    expected[sheet + 6] = 0;
    EXPECT_EQ(full, expected);
}

// The missing bytes are told until a save writes the sheet whole, with black where they were.
TEST_F(DocumentSaveTest, AShortSheetIsToldAndSavedWhole) {
    const QString whole = File("whole.TIA"), cut = File("cut.TIA");
    WriteArchive<TTerrTiles>(whole, 3);
    const std::vector<unsigned char> bytes = ReadBytes(whole);
    WriteBytes(cut, {bytes.begin(), bytes.end() - 1000});
    Document.Open(whole);
    EXPECT_EQ(Document.ShortBy(), 0u);
    Document.Open(cut);
    EXPECT_EQ(Document.ShortBy(), 1000u);
    // Not a save of flags alone: the file gets its missing bytes.
    ASSERT_EQ(Document.Save(cut), TDiskChange::None);
    EXPECT_EQ(Document.ShortBy(), 0u);
    EXPECT_EQ(ReadBytes(cut).size(), bytes.size());
    TTerrTiles saved;
    saved.LoadFromFile(FilePath(cut));
    EXPECT_EQ(saved.Bitmap().Image().MissingBytes, 0u);
    // The pixels the cut took are the last ones of the bottom-up rows: the top of the sheet, now black.
    EXPECT_EQ(saved.Bitmap().Image().Pixel(319, 0), TColor(0));

    // An import replaces the short sheet: nothing more to tell.
    WriteBytes(cut, {bytes.begin(), bytes.end() - 1000});
    Document.Open(cut);
    const QString picture = File("sheet.bmp");
    WriteSheetRows(picture, 1);
    Document.Import(picture);
    EXPECT_EQ(Document.ShortBy(), 0u);
}

// A writer that holds the archive's lock (as tia does from its read to its rename) and replaces the file:
// Save waits for the lock, then sees the change and writes nothing, however the two met.
TEST_F(DocumentSaveTest, SaveWaitsForTheLockAndSeesTheWritersChange) {
    const QString path = File("a.TIA");
    WriteArchive<TTerrTiles>(path, 2, -1, [](int) { return std::uint8_t(0); });
    Document.Open(path);
    Document.ChangeAttrs({3}, {1}, QStringLiteral("tick"));

    TDiskChange result = TDiskChange::None;
    std::vector<unsigned char> theirs;
    std::thread save;
    {
        const TLockedFile lock(FilePath(path));
        ASSERT_TRUE(lock.Locked());
        save = std::thread([&] { result = Document.Save(path); });
        TTerrTiles other;
        other.LoadFromFile(FilePath(path), nullptr, &lock);
        other.SetAttr(7, 2);
        other.SaveToFile(FilePath(path), &lock);
        theirs = ReadBytes(path);
    }
    save.join();
    EXPECT_EQ(result, TDiskChange::Changed);
    EXPECT_EQ(ReadBytes(path), theirs);
    EXPECT_TRUE(Document.Modified());
}

// The detail line of the error box: what the file is, what the system said, what is damaged; the message
// above it stays the one it always was.
TEST_F(DocumentSaveTest, FailuresSayWhy) {
    WriteArchive<TTerrTiles>(File("a.TIA"), 1);
    WriteSheetRows(File("sheet.bmp"), 1);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    WriteBytes(File("sheet.png"), png);
    std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
    jpeg.resize(200);
    WriteBytes(File("photo.jpg"), jpeg);
    WriteBytes(File("empty.bmp"), {});
    std::vector<unsigned char> bmp = ReadBytes(File("sheet.bmp"));
    bmp[26] = 7;  // planes
    WriteBytes(File("planes.bmp"), bmp);
    // A folder that takes no file: sysfs refuses even root, which a mode does not.
    const QString closed = ::geteuid() == 0 ? QStringLiteral("/sys") : File("closed");
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir().mkdir(closed));
        ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
    }
    Document.Open(File("a.TIA"));
    struct TCase {
        const char* Name;
        std::function<void()> Run;
        std::string Message, Detail;
    };
    const TCase cases[] = {
        {"a PNG at Open", [&] { Document.Open(File("sheet.png")); }, "File signature not match.", "這是PNG 圖檔，不是圖塊檔。"},
        {"a JPEG at Import", [&] { Document.Import(File("photo.jpg")); }, "Bitmap image is not valid.",
         "這是JPEG 圖檔；只能匯入 BMP 與 PNG 圖檔。"},
        {"an empty file at Open", [&] { Document.Open(File("empty.bmp")); }, "File signature not match.",
         "這是空的檔案，不是圖塊檔。"},
        {"a damaged BMP", [&] { Document.Import(File("planes.bmp")); }, "Bitmap image is not valid.",
         "BMP 圖檔已損毀：BMP 的平面數是 7，不是 1。"},
        {"a damaged PNG", [&] { Document.Import(File("sheet.png")); }, "Bitmap image is not valid.",
         "PNG 圖檔已損毀：PNG 檔案在圖像結束之前就結束了。"},
        {"no such file", [&] { Document.Open(File("missing.TIA")); }, "Cannot open file " + File("missing.TIA").toStdString() + ".",
         "檔案或資料夾不存在。"},
        {"no such folder", [&] { Document.Save(File("none/a.TIA")); },
         "Cannot create file " + File("none/a.TIA").toStdString() + ".", "檔案或資料夾不存在。"},
        {"a folder that takes no file", [&] { Document.Save(closed + QStringLiteral("/GROUND.TIA")); },
         "Cannot create file " + (closed + QStringLiteral("/GROUND.TIA")).toStdString() + ".", "權限不足。"},
    };
    std::string text, detail;
    SetErrorBoxHook([&](const std::string& t) { text = t; });
    SetErrorDetailHook([&](const std::string& d) { detail = d; });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        text = detail = "(no box)";
        Guard(c.Run);
        EXPECT_EQ(text, c.Message);
        EXPECT_EQ(detail, c.Detail);
    }
    SetErrorBoxHook(nullptr);
    SetErrorDetailHook(nullptr);
    EXPECT_EQ(Document.FileName(), File("a.TIA"));
}

}  // namespace
