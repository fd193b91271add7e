/*
 * Builds the tests' input files and stands in for the user at dialogs and the error box. Archives
 * come from a generated sheet imported through the tile classes, so a test can rely on known
 * colours, counts and attributes. Dialogs take queued answers in order, and error texts are
 * collected through a hook.
 */
#include "fixtures.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include "bytes.h"
#include "guard.h"
#include "paths.h"
#include "settings.h"

namespace {

// The windows expect the title the program gives itself at start-up. What the editor remembers goes to a
// folder of the run's own, never to the user's settings, and each test starts with nothing remembered.
class TFreshSettings : public ::testing::EmptyTestEventListener {
public:
    // Runs before the test's fixture is built, so a window held by the fixture starts from empty
    // settings.
    void OnTestStart(const ::testing::TestInfo&) override { EditorSettings()->clear(); }
};

class TEditorTitle : public ::testing::Environment {
public:
    void SetUp() override {
        QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
        // A failure returns from SetUp here, so the listener that clears the settings is not
        // attached while they could lie outside the folder.
        ASSERT_TRUE(FSettingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettingsDir.path());
        ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshSettings);
    }

private:
    QTemporaryDir FSettingsDir;
};
const auto* const EditorTitle = ::testing::AddGlobalTestEnvironment(new TEditorTitle);
}  // namespace

// Each channel wraps at 256: tile 20 gives 180, 195 and 260 - 256 = 4. As 7 is odd, red alone
// differs between any two tile numbers from 0 to 255.
TColor TileColor(int index) {
    return RGB(std::uint8_t(40 + index * 7), std::uint8_t(255 - index * 3), std::uint8_t(index * 13));
}

void WriteSheet(const QString& path, int width, int height) {
    TBitmap sheet(width, height, 24);
    TBitmapImage& image = sheet.MutableImage();
    // With 32-pixel tiles, ten to a row, pixel (70, 40) belongs to tile 1 * 10 + 2 = 12.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixel(x, y, TileColor(y / TileSize * TilesPerRow + x / TileSize));
    sheet.SaveToFile(FilePath(path));
}

void WriteSheetRows(const QString& path, int rows) { WriteSheet(path, SheetWidth, rows * TileSize); }

template <class TileClass>
void WriteArchive(const QString& path, int rows, int count, const TAttrOf& attr) {
    const QString sheet = path + QStringLiteral(".sheet.bmp");
    WriteSheetRows(sheet, rows);
    TileClass tiles;
    tiles.ImportBitmap(FilePath(sheet));
    const int sheetCount = tiles.Count();
    if (count >= 0) tiles.SetCount(std::min(count, sheetCount));
    for (int i = 0; i < tiles.Count(); ++i) tiles.SetAttr(i, attr ? attr(i) : std::uint8_t(i % 4));
    tiles.SaveToFile(FilePath(path));
    QFile::remove(sheet);
    // A count of -1 also ends here.
    if (count <= sheetCount) return;
    // The writer refuses a count its sheet cannot hold, so the damaged file is put together by hand:
    // the count field and attribute bytes of `count` tiles before the sheet.
    const TBytes saved = ReadFileBytes(FilePath(path));
    // The sheet follows the fixed bytes, a 4-byte count and one attribute byte per tile. One row
    // saved with 10 tiles puts it at 23 + 4 + 10 = 37; a count of 12 then writes 12 attribute
    // bytes, followed by the saved bytes from 37 on.
    const std::size_t fixed = 23, sheetAt = fixed + 4 + std::size_t(sheetCount);
    TBytes damaged(saved.begin(), saved.begin() + fixed);
    AppendLe32(damaged, std::uint32_t(count));
    for (int i = 0; i < count; ++i) damaged.push_back(attr ? attr(i) : std::uint8_t(i % 4));
    damaged.insert(damaged.end(), saved.begin() + std::ptrdiff_t(sheetAt), saved.end());
    WriteFileBytes(FilePath(path), damaged);
}
// The template's body is in this .cpp, so another TileClass needs its own instantiation here or
// its callers will not link.
template void WriteArchive<TTerrTiles>(const QString&, int, int, const TAttrOf&);
template void WriteArchive<TItemTiles>(const QString&, int, int, const TAttrOf&);

std::vector<unsigned char> ReadBytes(const QString& path) { return ReadFileBytes(FilePath(path)); }

void WriteBytes(const QString& path, const std::vector<unsigned char>& bytes) { WriteFileBytes(FilePath(path), bytes); }

template <class TileClass>
std::string LoadResult(const QString& path) {
    TileClass tiles;
    try {
        tiles.LoadFromFile(FilePath(path));
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::to_string(tiles.Count());
}
template std::string LoadResult<TTerrTiles>(const QString&);
template std::string LoadResult<TItemTiles>(const QString&);

TScriptedMainForm::~TScriptedMainForm() {
    EXPECT_TRUE(FAnswers.empty()) << FAnswers.size() << " scripted dialog answers were not used";
}

int TScriptedMainForm::ExecuteModal(QDialog& dialog) {
    Shown << dialog.objectName();
    if (FAnswers.empty()) {
        ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a dialog raised while answering gets the next answer,
    // not this one again.
    const TAnswer answer = std::move(FAnswers.front());
    FAnswers.pop_front();
    return answer(dialog);
}

TScriptedMainForm::TAnswer ChooseFile(const QString& path, const QStringList& expectedFilters) {
    return [path, expectedFilters](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        if (!expectedFilters.isEmpty()) {
            EXPECT_EQ(files.nameFilters().join(u'|').toStdString(), expectedFilters.join(u'|').toStdString());
        }
        files.selectFile(path);
        return int(QDialog::Accepted);
    };
}

TScriptedMainForm::TAnswer CancelDialog() {
    return [](QDialog&) { return int(QDialog::Rejected); };
}

TErrorBoxCapture::TErrorBoxCapture() {
    SetErrorBoxHook([this](const std::string& text) {
        // Stored before OnShow runs, so the callback can already read the message in Texts.
        Texts.push_back(text);
        if (OnShow) OnShow();
    });
}

// The hook captured this object's address, so it must not outlive the object.
TErrorBoxCapture::~TErrorBoxCapture() { SetErrorBoxHook(nullptr); }
