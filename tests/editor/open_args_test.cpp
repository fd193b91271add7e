// Opening from outside the menu: `mosvane PATH` and files dropped on the window.
#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "drawgrid.h"
#include "fixtures.h"

namespace {
// Checks that a path given as an argument, or a file dropped on the grid, ends in the same window
// state and error texts as the menu commands. Each test writes its files into a temporary
// directory, drives a form, then compares a TShown snapshot of the window with the expected one.
// Failed opens and refused drops are judged the same way: the snapshot must still describe the set
// that was there before. Drops go through DragAndDrop, which delivers the events by hand and lets
// the form's deferred work run before anything is checked.
const std::string Title = "Korrabin圖庫編輯工具";

// What the window shows of its set and path.
struct TShown {
    // ShownBy and the expected values fill these fields by position, so a reordering here has to
    // be repeated in each of them.
    std::string Caption, TileNum, TileKind;
    int Page;
    bool SaveEnabled;
    // Rows of the grid, not of the sheet: the cases below expect 10 for sheets of two or three
    // rows and for no tiles at all, but 12 and 13 for sheets that tall.
    int Rows;
    std::string FileName;
    bool operator==(const TShown&) const = default;
};

// Lets GoogleTest print both snapshots in words when a comparison fails.
std::ostream& operator<<(std::ostream& out, const TShown& s) {
    return out << "{" << s.Caption << ", num " << s.TileNum << ", kind " << s.TileKind << ", page " << s.Page
               << ", save " << s.SaveEnabled << ", rows " << s.Rows << ", file " << s.FileName << "}";
}

TShown ShownBy(const TMainForm& form) {
    return {form.windowTitle().toStdString(),
            form.lblTileNum->text().toStdString(),
            form.lblTileKind->text().toStdString(),
            form.nbkTileAttr()->currentIndex(),
            form.mnuSave->isEnabled(),
            form.grdPreview->RowCount(),
            form.FileName().toStdString()};
}

// Members are destroyed in reverse order, so the form goes first, while the error capture and the
// directory still exist.
class OpenArgsTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir Dir;
    TErrorBoxCapture Errors;
    TScriptedMainForm Form;
};

// Files that open, and files that fail, each as the argument and through Open's dialog.
struct TFileCase {
    const char* Name;
    // Puts the file at the path; the missing-file case leaves this empty so that nothing is there
    // to open.
    std::function<void(const QString& path)> Make;
    std::vector<std::string> Errors;  // with "%s" for the path
    TShown Expected;                  // caption and file name with "%s" for the path
};

std::string Fill(const std::string& text, const QString& path) {
    std::string result = text;
    const std::string p = path.toStdString();
    // Each search starts again from the beginning, so the path itself must not contain "%s" or the
    // loop would never end.
    for (std::size_t at; (at = result.find("%s")) != std::string::npos;) result.replace(at, 2, p);
    return result;
}

// Has to stay below Title and above FileCases: globals of one source file are initialised in the
// order they are defined.
const std::string Untitled = Title + " - Untitled";

// A sheet row holds ten tiles, so 12 rows give "120", while an explicit count of 25 fits in 3
// rows. The too short case claims 11 tiles with one row, one more than it can hold, and so fails
// on the bitmap's height.
const TFileCase FileCases[] = {
    {"terrain.TIA",
     [](const QString& p) { WriteArchive<TTerrTiles>(p, 3, 25); },
     {},
     {Title + " - %s", "25", "Terrain", 0, true, 10, "%s"}},
    {"items.tia",
     [](const QString& p) { WriteArchive<TItemTiles>(p, 12); },
     {},
     {Title + " - %s", "120", "Items", 1, true, 12, "%s"}},
    {"not an archive.TIA",
     [](const QString& p) {
         WriteBytes(p, {'B', 'M', 0, 0, 0, 0});
     },
     {"File signature not match."},
     {Untitled, "0", "Terrain", 0, false, 10, ""}},
    {"missing.TIA", [](const QString&) {}, {"Cannot open file %s."}, {Untitled, "0", "Terrain", 0, false, 10, ""}},
    // Fails after the count: the window still shows the set it had, not a half-loaded one.
    {"too short.TIA",
     [](const QString& p) { WriteArchive<TItemTiles>(p, 1, 11); },
     {"Height of tile bitmap is invalid."},
     {Untitled, "0", "Terrain", 0, false, 10, ""}},
};

TEST_F(OpenArgsTest, ArgumentOpensAsTheOpenCommandDoes) {
    for (const TFileCase& c : FileCases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(c.Name);
        c.Make(path);
        std::vector<std::string> errors;
        for (const std::string& e : c.Errors) errors.push_back(Fill(e, path));
        TShown expected = c.Expected;
        expected.Caption = Fill(expected.Caption, path);
        expected.FileName = Fill(expected.FileName, path);

        TErrorBoxCapture argumentErrors;
        // Both ways in get a fresh form for each case, so a failing file is always met by an
        // untitled, empty set and nothing carries over from the previous case.
        TScriptedMainForm byArgument;
        byArgument.OpenArgument(path);
        EXPECT_EQ(ShownBy(byArgument), expected);
        EXPECT_EQ(argumentErrors.Texts, errors);
        EXPECT_TRUE(byArgument.Shown.isEmpty()) << "no dialog for an argument";

        TErrorBoxCapture dialogErrors;
        TScriptedMainForm byDialog;
        byDialog.Answer(ChooseFile(path));
        byDialog.mnuOpen->trigger();
        // The argument's result has already been matched with the table, so comparing the dialog's
        // with it covers both.
        EXPECT_EQ(ShownBy(byDialog), ShownBy(byArgument));
        EXPECT_EQ(dialogErrors.Texts, argumentErrors.Texts);
    }
}

TEST_F(OpenArgsTest, RelativeArgumentIsTakenFromTheWorkingDirectory) {
    WriteArchive<TTerrTiles>(Path("levels.TIA"), 2);
    const QString before = QDir::currentPath();
    // The working directory belongs to the whole process, so it is put back right after the call,
    // before any check and before other tests run.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    // No directory "sub" is created, so the path has to be simplified as text; the expected name
    // has neither "." nor ".." left in it.
    Form.OpenArgument(QStringLiteral("./sub/../levels.TIA"));
    QDir::setCurrent(before);
    EXPECT_TRUE(Errors.Texts.empty());
    EXPECT_EQ(Form.FileName(), Path("levels.TIA"));
    EXPECT_EQ(Form.windowTitle().toStdString(), Title + " - " + Path("levels.TIA").toStdString());
    EXPECT_EQ(Form.lblTileNum->text(), QStringLiteral("20"));
}

// Names that mean something to a shell are only ever a file name.
TEST_F(OpenArgsTest, ArgumentIsOnlyAFileName) {
    const QString path = Path("a;b $(touch x) `id` *.TIA");
    WriteArchive<TItemTiles>(path, 1);
    Form.OpenArgument(path);
    EXPECT_TRUE(Errors.Texts.empty());
    EXPECT_EQ(Form.FileName(), path);
    // Had the name reached a shell, "touch x" would have left a file x; both the archive's
    // directory and the working directory are checked for it.
    EXPECT_FALSE(QFile::exists(Path("x")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

// A drag over the grid and a drop there, as the desktop delivers them; true when the drag was accepted.
bool DragAndDrop(QWidget* target, const QMimeData& data) {
    // The events keep only a pointer to the data, so the caller's object must outlive this call.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The drop's work runs once the drop is over.
    QCoreApplication::processEvents();
    // Reports the drag alone. The drop is sent even after a refusal, so the tests of refused data
    // also show that the drop itself changes nothing.
    return enter.isAccepted();
}

// The caller owns the returned object.
QMimeData* FilesData(const QList<QUrl>& urls) {
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

TEST_F(OpenArgsTest, DroppedArchiveOpensAsTheOpenCommandDoes) {
    // The extension counts in any letter case. One form takes all three in turn, so each drop also
    // replaces the set before it and drop.Tia is the one left open.
    for (const char* name : {"drop.TIA", "drop.tia", "drop.Tia"}) {
        SCOPED_TRACE(name);
        WriteArchive<TItemTiles>(Path(name), 2, 15);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path(name))});
        EXPECT_TRUE(DragAndDrop(Form.grdPreview, data));
        EXPECT_TRUE(Errors.Texts.empty());
        EXPECT_EQ(ShownBy(Form), (TShown{Title + " - " + Path(name).toStdString(), "15", "Items", 1, true, 10,
                                         Path(name).toStdString()}));
    }

    // A damaged one: the error box, and the set dropped before stays, as Open leaves it.
    WriteBytes(Path("bad.TIA"), {'V', 'a', 'r'});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("bad.TIA"))});
    EXPECT_TRUE(DragAndDrop(Form.grdPreview, data));
    // The capture gathers over the whole test, so this also proves that there was exactly one
    // error.
    EXPECT_EQ(Errors.Texts, std::vector<std::string>{"File signature not match."});
    EXPECT_EQ(ShownBy(Form), (TShown{Title + " - " + Path("drop.Tia").toStdString(), "15", "Items", 1, true, 10,
                                     Path("drop.Tia").toStdString()}))
        << "the set and path stay the last ones opened";
}

TEST_F(OpenArgsTest, DroppedBitmapImportsAsTheImportCommandDoes) {
    WriteArchive<TTerrTiles>(Path("open.TIA"), 1);
    Form.OpenArgument(Path("open.TIA"));
    // Kept to tell an import into the existing set from an open that puts another set in its
    // place.
    const TAttrTiles* tiles = &Form.Tiles();
    WriteSheetRows(Path("sheet.BMP"), 13);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("sheet.BMP"))});
    EXPECT_TRUE(DragAndDrop(Form.grdPreview, data));
    EXPECT_TRUE(Errors.Texts.empty());
    EXPECT_EQ(&Form.Tiles(), tiles) << "Import keeps the set";
    // 13 sheet rows of ten tiles make 130, while the caption and file name remain those of the
    // archive, not of the picture.
    EXPECT_EQ(ShownBy(Form), (TShown{Title + " - " + Path("open.TIA").toStdString(), "130", "Terrain", 0, true, 13,
                                     Path("open.TIA").toStdString()}));
    EXPECT_EQ(Form.Tiles().Bitmap().Height(), 13 * 32);

    // A picture that is no BMP: Import's error, and no refresh.
    WriteBytes(Path("bad.bmp"), std::vector<unsigned char>(64, 'X'));
    data.setUrls({QUrl::fromLocalFile(Path("bad.bmp"))});
    // A marker no refresh would write: if it survives the failed import, the label was not
    // updated.
    Form.lblTileNum->setText(QStringLiteral("marked"));
    // The drag is still accepted, since the extension fits; the content is only found wrong at the
    // drop.
    EXPECT_TRUE(DragAndDrop(Form.grdPreview, data));
    EXPECT_EQ(Errors.Texts, std::vector<std::string>{"Bitmap image is not valid."});
    EXPECT_EQ(Form.lblTileNum->text(), QStringLiteral("marked"));
}

TEST_F(OpenArgsTest, AnythingElseDroppedIsRefusedWithoutAChange) {
    WriteArchive<TTerrTiles>(Path("open.TIA"), 2);
    Form.OpenArgument(Path("open.TIA"));
    // These are valid files with other tile counts than the open set's 20 (30 in each archive, 40
    // from the sheet), so one taken by mistake would show, and a refusal can't be put down to bad
    // content.
    WriteArchive<TTerrTiles>(Path("other.TIA"), 3);
    WriteArchive<TTerrTiles>(Path("archive.gif"), 3);
    WriteArchive<TTerrTiles>(Path("archive"), 3);
    WriteSheetRows(Path("sheet.bmp"), 4);

    struct TRefused {
        const char* Name;
        std::function<QMimeData*()> Data;
    };
    const TRefused refused[] = {
        {"another extension", [&] { return FilesData({QUrl::fromLocalFile(Path("archive.gif"))}); }},
        {"no extension", [&] { return FilesData({QUrl::fromLocalFile(Path("archive"))}); }},
        {"two files",
         [&] {
             // Either file would be taken if dropped alone; it is the pair that is refused.
             return FilesData({QUrl::fromLocalFile(Path("other.TIA")), QUrl::fromLocalFile(Path("sheet.bmp"))});
         }},
        {"a web address", [&] { return FilesData({QUrl(QStringLiteral("https://example.org/other.TIA"))}); }},
        {"text naming a file",
         [&] {
             auto* data = new QMimeData;
             data->setText(Path("other.TIA"));
             return data;
         }},
    };
    const TShown before = ShownBy(Form);
    const TAttrTiles* tiles = &Form.Tiles();
    for (const TRefused& r : refused) {
        SCOPED_TRACE(r.Name);
        // Takes ownership of what the case built and frees it after the checks of each round.
        const std::unique_ptr<QMimeData> data(r.Data());
        EXPECT_FALSE(DragAndDrop(Form.grdPreview, *data));
        EXPECT_EQ(ShownBy(Form), before);
        EXPECT_EQ(&Form.Tiles(), tiles);
        EXPECT_EQ(Form.Tiles().Count(), 20);
        EXPECT_TRUE(Errors.Texts.empty());
    }
}
}  // namespace
