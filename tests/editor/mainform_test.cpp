// The main window driven through its menu, with its dialogs answered as a user would.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

#include "drawgrid.h"
#include "fixtures.h"
#include "formstyle.h"
#include "screen.h"
#include "kinddlg.h"

namespace {
// Checks the editor's main window from outside: each test queues the answers its dialogs will
// need, triggers a menu action, then compares what the window shows, holds and wrote to disk with
// what is expected. The queued answers are taken in order, one for each dialog, so an answer must
// be queued before the command that needs it. A TView snapshot taken before a command and compared
// afterwards tells whether the set was replaced or left alone. Error box texts pile up in the
// fixture's capture, so tests that expect several errors clear them in between.
const std::string Title = "Korrabin圖庫編輯工具";
const QStringList ArchiveFilters = {QStringLiteral("Tile Archives (*.TIA)")};

std::string CaptionFor(const QString& name) { return Title + " - " + name.toStdString(); }

// Everything UpdateView shows, and which set the window holds.
struct TView {
    // The caption, count and kind are the texts as shown, so the count is compared as "30" and not
    // as a number.
    std::string Caption, TileNum, TileKind;
    int Page;
    bool SaveEnabled, SaveAsEnabled;
    int Cols, Rows;
    // Held as an address and compared as one: two snapshots are equal only when the window still
    // holds the same set object, even if a new set would look alike. It is not to be followed once
    // the set may have been replaced.
    const TAttrTiles* Tiles;
    bool operator==(const TView&) const = default;
};

// Tiles is not printed, so two views that print alike in a failure differ in their set. The two
// save flags stand side by side as digits: "save 10" means Save is enabled and Save As is not.
std::ostream& operator<<(std::ostream& out, const TView& v) {
    return out << "{" << v.Caption << ", num " << v.TileNum << ", kind " << v.TileKind << ", page " << v.Page
               << ", save " << v.SaveEnabled << v.SaveAsEnabled << ", grid " << v.Cols << "x" << v.Rows << "}";
}

// The values are matched to TView's fields by position, so a field added or moved there has to be
// added or moved here and in EmptyView too.
TView ViewOf(const TMainForm& form) {
    return {form.windowTitle().toStdString(),
            form.lblTileNum->text().toStdString(),
            form.lblTileKind->text().toStdString(),
            form.nbkTileAttr()->currentIndex(),
            form.mnuSave->isEnabled(),
            form.mnuSaveAs->isEnabled(),
            form.grdPreview->ColCount(),
            form.grdPreview->RowCount(),
            &form.Tiles()};
}

// The view of an empty set of the given kind.
TView EmptyView(const std::string& caption, bool terrain, const TAttrTiles* tiles) {
    // An empty set still has a grid of ten rows, the least the grid shows, and neither save
    // command is enabled. The page is 0 for terrain and 1 for items, the order of the notebook's
    // pages.
    return {caption, "0", terrain ? "Terrain" : "Items", terrain ? 0 : 1, false, false, 10, 10, tiles};
}

// Decided by the set's dynamic type, not by the kind label, so it can catch a label that disagrees
// with the set. Whatever is not a TTerrTiles counts as not terrain.
bool IsTerrain(const TMainForm& form) { return dynamic_cast<const TTerrTiles*>(&form.Tiles()) != nullptr; }

// Answers the kind dialog by choosing an item and clicking OK.
TScriptedMainForm::TAnswer ChooseKind(int itemIndex) {
    // itemIndex is captured by value because the answer runs later, inside the triggered command,
    // when ChooseKind has long returned.
    return [itemIndex](QDialog& dialog) {
        auto& kinds = dynamic_cast<TTileKindDlg&>(dialog);
        dialog.show();
        EXPECT_EQ(kinds.rgpTileKind->ItemIndex(), 0) << "each New starts with terrain";
        kinds.rgpTileKind->SetItemIndex(itemIndex);
        // OK is really clicked and the dialog's own result handed back, so the button's wiring is
        // tested along with the choice.
        QTest::mouseClick(kinds.Button1, Qt::LeftButton);
        return dialog.result();
    };
}

class MainFormTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }

    // Opens path and expects no error.
    void Open(const QString& path) {
        // The answer has to be queued first: the dialog comes up and is answered while trigger()
        // runs.
        Form.Answer(ChooseFile(path));
        Form.mnuOpen->trigger();
        // The message is built only when the check fails, when there is a first text to read. A
        // box left over from an earlier step fails this too, so tests clear Errors.Texts before
        // they open again. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Errors.Texts.empty()) << Errors.Texts.front();
        ASSERT_EQ(Form.FileName(), path);
    }

    // Marks what UpdateView writes, to see whether a command refreshed the window.
    void MarkView() {
        // "marked" is a text that no set gives, so a refresh is noticed even when it would write
        // the same caption and count as before.
        Form.setWindowTitle(QStringLiteral("marked"));
        Form.lblTileNum->setText(QStringLiteral("marked"));
    }
    // True only while both marks stand; a command that rewrote just one of them already counts as
    // having refreshed the window.
    bool ViewStillMarked() const {
        return Form.windowTitle() == QStringLiteral("marked") && Form.lblTileNum->text() == QStringLiteral("marked");
    }

    // Members are made in this order and destroyed in reverse, so the folder and the error capture
    // are there before the window and outlast it.
    QTemporaryDir Dir;
    TErrorBoxCapture Errors;
    TScriptedMainForm Form;
};

TEST_F(MainFormTest, StartsWithAnEmptyTerrainSetAndNoPath) {
    // The set's address is the window's own, so that field agrees by construction; the line checks
    // the shown values, and the next one the kind of the set.
    EXPECT_EQ(ViewOf(Form), EmptyView(Title + " - Untitled", true, &Form.Tiles()));
    EXPECT_TRUE(IsTerrain(Form));
    EXPECT_TRUE(Form.FileName().isEmpty());
    EXPECT_TRUE(Errors.Texts.empty());
    EXPECT_TRUE(Form.Shown.isEmpty());
}

// The designed client area is where the window opens and the least it shrinks to; it may grow and maximise.
TEST_F(MainFormTest, OpensAtTheDesignedClientAreaAndMayGrow) {
    Form.show();
    // Sizes are read only once the window is exposed, since the central widget gets its size from
    // the layout when the window is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    EXPECT_EQ(Form.centralWidget()->size(), QSize(481, 359));
    // The menu bar comes on top of the client area: with a bar 22 pixels high, the window would be
    // 481 by 381.
    EXPECT_EQ(Form.minimumSize(), QSize(481, 359 + Form.menuBar()->height()));
    EXPECT_EQ(Form.size(), QSize(481, 359 + Form.menuBar()->height()));
    EXPECT_TRUE(Form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(Form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(Form.font(), FormFont());
    // A bare spot of the client area shows the button-face colour.
    EXPECT_EQ(Form.centralWidget()->grab().toImage().pixelColor(400, 5), ToQColor(clBtnFace));
}

TEST_F(MainFormTest, ControlsSitWhereTheFormPutsThem) {
    struct TPlace {
        QWidget* Control;
        QWidget* Parent;
        // Relative to Parent, as QWidget::geometry() gives it, so a box on a notebook page is
        // placed from that page's corner and not from the window's.
        QRect Geometry;
        const char* Text;
    };
    QWidget* client = Form.centralWidget();
    QWidget* terrain = Form.nbkTileAttr()->widget(0);
    QWidget* items = Form.nbkTileAttr()->widget(1);
    const TPlace places[] = {
        {Form.Label1, client, {9, 17, 86, 18}, "圖片數目:"},
        {Form.lblTileNum, client, {104, 19, 121, 15}, "0"},
        {Form.Label3, client, {9, 51, 86, 19}, "種類:"},
        {Form.lblTileKind, client, {103, 51, 267, 19}, "Terrain"},
        {Form.Label2, client, {9, 94, 104, 19}, "圖片預覽:"},
        {Form.grdPreview, client, {103, 94, 362, 121}, nullptr},
        {Form.Label4, client, {9, 231, 104, 19}, "圖片屬性:"},
        {Form.GroupBox1(), client, {103, 231, 362, 113}, nullptr},
        {Form.lblTileNo(), Form.GroupBox1(), {9, 26, 258, 18}, "編號:"},
        {Form.nbkTileAttr(), Form.GroupBox1(), {9, 51, 344, 53}, nullptr},
        {Form.cbxCanPass(), terrain, {9, 4, 215, 19}, "可以通過"},
        {Form.cbxTarget(), terrain, {9, 26, 215, 18}, "它是堆放箱子的目的點"},
        {Form.cbxCanMove(), items, {9, 4, 215, 19}, "可以推動"},
        {Form.cbxSource(), items, {9, 26, 215, 18}, "它是用來堆放的箱子"},
    };
    for (const TPlace& place : places) {
        SCOPED_TRACE(place.Control->objectName().toStdString());
        EXPECT_EQ(place.Control->parentWidget(), place.Parent);
        EXPECT_EQ(place.Control->geometry(), place.Geometry);
        // A null Text means that only parent and place are checked. A row with a text must be a
        // label or a check box, as the two casts below look at nothing else.
        if (!place.Text) continue;
        if (auto* label = qobject_cast<QLabel*>(place.Control)) {
            EXPECT_EQ(label->text().toStdString(), place.Text);
        }
        if (auto* box = qobject_cast<QCheckBox*>(place.Control)) {
            EXPECT_EQ(box->text().toStdString(), place.Text);
        }
    }
    // The group box is neither a label nor a check box, so its title is checked apart from the
    // table.
    EXPECT_EQ(Form.GroupBox1()->title().toStdString(), "資訊及屬性");
    EXPECT_EQ(terrain->objectName(), QStringLiteral("Terrain"));
    EXPECT_EQ(items->objectName(), QStringLiteral("Item"));
    // Tab order: the grid, then the group box's pages; on the item page the box-to-stack flag first.
    const QList<QWidget*> stops = {Form.grdPreview, Form.cbxCanPass(), Form.cbxTarget(), Form.cbxSource(), Form.cbxCanMove()};
    QList<QWidget*> order;
    QWidget* w = Form.grdPreview;
    // The focus chain is a ring that also runs through widgets that are no tab stop, so only the
    // five in stops are noted. The test comes at the end of the loop because the grid is both the
    // first stop and the mark that the ring is closed.
    do {
        if (stops.contains(w)) order << w;
        w = w->nextInFocusChain();
    } while (w != Form.grdPreview);
    EXPECT_EQ(order, stops);
}

TEST_F(MainFormTest, MenuHasItsCaptionsAndSeparatorsInOrder) {
    const std::vector<std::string> file = {
        "開新檔案(&N)",       "開啟舊檔(&O)...", "-", "儲存(&S)", "另儲新檔(&A)...", "-", "匯入圖檔(&I)...", "重新匯入圖檔(&E)", "-",
        "最近開啟的檔案(&R)", "結束(&X)"};
    // Lists a menu's own entries, separators as "-", so that one compare covers the captions,
    // their order and the place of each separator. A submenu counts as one entry and is not
    // entered.
    const auto captions = [](const QMenu* menu) {
        std::vector<std::string> result;
        for (const QAction* item : menu->actions()) {
            result.push_back(item->isSeparator() ? "-" : item->text().toStdString());
        }
        return result;
    };
    const QList<QAction*> top = Form.menuBar()->actions();
    // An ASSERT, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[0]->text().toStdString(), "檔案(&F)");
    EXPECT_EQ(top[1]->text().toStdString(), "編輯(&E)");
    EXPECT_EQ(top[2]->text().toStdString(), "檢視(&V)");
    EXPECT_EQ(top[3]->text().toStdString(), "說明(&H)");
    EXPECT_EQ(captions(Form.F1), file);
    EXPECT_EQ(captions(Form.H1), std::vector<std::string>{"關於(&A)"});
    EXPECT_EQ(Form.mnuSave->property("Tag").toInt(), 0);
    EXPECT_EQ(Form.mnuSaveAs->property("Tag").toInt(), 1);
}

// How the kind dialog is closed, and what the window holds afterwards.
struct TKindCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits only.
    const char* Name;
    // Gets the dialog already visible and has to close it; the test checks that it is hidden
    // afterwards.
    std::function<void(TTileKindDlg&)> Act;
    int Result;
    // Terrain is looked at only when Replaced is true; in the cancelled cases its value has no
    // effect.
    bool Replaced, Terrain;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in TKindCase's namespace.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TKindCase& c, std::ostream* out) { *out << c.Name; }

class KindDialogTest : public MainFormTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(KindDialogTest, NewReplacesTheSetOnlyOnOk) {
    const TKindCase& c = GetParam();
    const QString archive = Path("a.TIA");
    WriteArchive<TTerrTiles>(archive, 2);
    Open(archive);
    const TView before = ViewOf(Form);

    // Still -1 after the command if the dialog never came up to be answered.
    int result = -1;
    Form.Answer([&](QDialog& dialog) {
        auto& kinds = dynamic_cast<TTileKindDlg&>(dialog);
        dialog.show();
        EXPECT_EQ(kinds.rgpTileKind->ItemIndex(), 0);
        c.Act(kinds);
        EXPECT_FALSE(dialog.isVisible());
        // Keeps the result for the check below and hands the same value to the window.
        return result = dialog.result();
    });
    Form.mnuNew->trigger();

    EXPECT_EQ(result, c.Result);
    if (!c.Replaced) {
        // Covers the set's address too, so a cancelled New may not even put an equal set in place
        // of the old one.
        EXPECT_EQ(ViewOf(Form), before);
        EXPECT_EQ(Form.Tiles().Count(), 20);
        return;
    }
    // New keeps the path: the caption still names the archive opened before.
    EXPECT_EQ(ViewOf(Form), EmptyView(CaptionFor(archive), c.Terrain, &Form.Tiles()));
    EXPECT_EQ(IsTerrain(Form), c.Terrain);
    EXPECT_EQ(Form.FileName(), archive);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KindDialogTest,
    ::testing::Values(TKindCase{"OkWithObjects",
                                [](TTileKindDlg& d) {
                                    d.rgpTileKind->SetItemIndex(1);
                                    QTest::mouseClick(d.Button1, Qt::LeftButton);
                                },
                                mrOk, true, false},
                      TKindCase{"EnterTakesTerrain", [](TTileKindDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, mrOk,
                                true, true},
                      TKindCase{"Cancel",
                                [](TTileKindDlg& d) {
                                    // Objects is picked before cancelling, so that a New which
                                    // went ahead in spite of Cancel would change the kind as well.
                                    d.rgpTileKind->SetItemIndex(1);
                                    QTest::mouseClick(d.Button2, Qt::LeftButton);
                                },
                                mrCancel, false, false},
                      TKindCase{"Escape",
                                [](TTileKindDlg& d) {
                                    d.rgpTileKind->SetItemIndex(1);
                                    QTest::keyClick(&d, Qt::Key_Escape);
                                },
                                mrCancel, false, false},
                      TKindCase{"CloseBox", [](TTileKindDlg& d) { d.close(); }, mrCancel, false, false}),
    [](const ::testing::TestParamInfo<TKindCase>& info) { return info.param.Name; });

TEST_F(MainFormTest, EachNewOffersTerrainAgain) {
    Form.Answer(ChooseKind(1));
    Form.Answer(ChooseKind(0));  // checks the fresh dialog starts at terrain
    Form.mnuNew->trigger();
    EXPECT_FALSE(IsTerrain(Form));
    Form.mnuNew->trigger();
    EXPECT_TRUE(IsTerrain(Form));
    // Exactly two dialogs: replacing an unchanged set brings up no save question in between.
    EXPECT_EQ(Form.Shown, QStringList({QStringLiteral("TileKindDlg"), QStringLiteral("TileKindDlg")}));
}

// An archive of each kind opens as that kind, with its path in the caption.
TEST_F(MainFormTest, OpenTakesTheKindFromTheArchive) {
    struct TOpenCase {
        const char* File;
        bool Terrain;
        // Count may be less than Rows * 10, when the last row is not full. GridRows is the number
        // of tile rows but at least 10: 250 tiles give 25, while 30 and 15 tiles both give 10.
        int Rows, Count, GridRows;
    };
    const TOpenCase cases[] = {
        {"terrain.TIA", true, 3, 30, 10},
        {"items.tia", false, 25, 250, 25},
        {"few.TIA", true, 2, 15, 10},
    };
    for (const TOpenCase& c : cases) {
        SCOPED_TRACE(c.File);
        const QString path = Path(c.File);
        // -1 stands for full rows: 3 rows and 30 tiles pass -1 and are expected to show 30. For
        // few.TIA, 15 is not 2 * 10, so 15 itself is passed.
        if (c.Terrain)
            WriteArchive<TTerrTiles>(path, c.Rows, c.Count == c.Rows * 10 ? -1 : c.Count);
        else
            WriteArchive<TItemTiles>(path, c.Rows, c.Count == c.Rows * 10 ? -1 : c.Count);
        Open(path);
        const TView expected{CaptionFor(path),
                             std::to_string(c.Count),
                             c.Terrain ? "Terrain" : "Items",
                             c.Terrain ? 0 : 1,
                             true,
                             true,
                             10,
                             c.GridRows,
                             &Form.Tiles()};
        EXPECT_EQ(ViewOf(Form), expected);
        EXPECT_EQ(IsTerrain(Form), c.Terrain);
        // Reads the last tile's attribute, which shows that they were loaded to the end: tile 29
        // should have 1, tile 249 also 1, and tile 14 should have 2.
        EXPECT_EQ(Form.Tiles().GetAttr(c.Count - 1), (c.Count - 1) % 4);
    }
}

TEST_F(MainFormTest, OpenOfANonArchiveShowsTheItemAttemptsMessageAndKeepsTheSet) {
    const QString archive = Path("a.TIA");
    WriteArchive<TTerrTiles>(archive, 2);
    Open(archive);
    const TView before = ViewOf(Form);
    const QString junk = Path("notes.TIA");
    WriteBytes(junk, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!'});

    // Taken while the error box is up, to show that the window has not changed by then. It starts
    // with a null Tiles, so if no box appears it cannot equal the view before.
    TView atBox{};
    Errors.OnShow = [&] { atBox = ViewOf(Form); };
    Form.Answer(ChooseFile(junk, ArchiveFilters));
    Form.mnuOpen->trigger();

    EXPECT_EQ(Errors.Texts, std::vector<std::string>{"File signature not match."});
    EXPECT_EQ(atBox, before);
    EXPECT_EQ(ViewOf(Form), before);
    EXPECT_EQ(Form.FileName(), archive);
}

// An item archive that fails after its count was read leaves the set opened before, never a half-loaded
// one that Save could put over it.
TEST_F(MainFormTest, OpenOfADamagedItemArchiveKeepsTheSetOpenedBefore) {
    struct TDamage {
        const char* Name;
        std::function<void(const QString&)> Make;
        const char* Message;
    };
    const TDamage damages[] = {
        {"cut after the attributes",
         [](const QString& path) {
             WriteArchive<TItemTiles>(path, 2);
             std::vector<unsigned char> bytes = ReadBytes(path);
             // 27 bytes come before the attributes, and 2 rows have 20 tiles of one byte each, so
             // the file ends at byte 47, just where the sheet would begin.
             bytes.resize(27 + 20);
             WriteBytes(path, bytes);
         },
         "Width of tile bitmap is invalid."},
        {"count beyond the sheet", [](const QString& path) { WriteArchive<TItemTiles>(path, 2, 21); },
         "Height of tile bitmap is invalid."},
        {"sheet without BM",
         [](const QString& path) {
             WriteArchive<TItemTiles>(path, 2);
             std::vector<unsigned char> bytes = ReadBytes(path);
             // Byte 47 is the first of the sheet, the B of its BM mark.
             bytes[27 + 20] = 'X';
             WriteBytes(path, bytes);
         },
         "Bitmap image is not valid."},
    };
    const QString archive = Path("good.TIA");
    WriteArchive<TTerrTiles>(archive, 3);
    for (const TDamage& damage : damages) {
        SCOPED_TRACE(damage.Name);
        // Each round starts from the good archive: 30 terrain tiles, which neither the kind nor
        // the count of a broken item archive could be mistaken for.
        Open(archive);
        const TView before = ViewOf(Form);
        const QString broken = Path("broken.TIA");
        damage.Make(broken);
        // First makes sure that the damage is the intended one, by loading the file straight into
        // an item set. LoadResult gives the message without its full stop, which the error box
        // has.
        ASSERT_EQ(LoadResult<TItemTiles>(broken) + ".", damage.Message);

        Form.Answer(ChooseFile(broken));
        Form.mnuOpen->trigger();

        EXPECT_EQ(Errors.Texts, std::vector<std::string>{damage.Message});
        EXPECT_EQ(ViewOf(Form), before);
        EXPECT_EQ(Form.Tiles().Count(), 30);
        EXPECT_EQ(Form.FileName(), archive);
        // Open in the next round fails if a text is still here.
        Errors.Texts.clear();
    }
}

// A whole path typed into the name field leaves the dialog in the folder it showed; next time each dialog
// offers the folder and the name of the file chosen in it, and the other dialogs keep their own.
TEST_F(MainFormTest, EachFileDialogOffersTheFolderOfTheFileChosenInItLastTime) {
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
    const QString archive = Path("sub/a.TIA"), saved = Path("sub/b.TIA"), sheet = Path("sub/sheet.bmp");
    WriteArchive<TTerrTiles>(archive, 2);
    WriteSheetRows(sheet, 3);
    const auto type = [](const QString& path) {
        return [path](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            // Puts the dialog in a folder other than the file's. If the window remembered the
            // dialog's folder instead of the chosen file's, the later check would find the
            // temporary folder here.
            files.setDirectory(QDir::tempPath());
            files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            return int(QDialog::Accepted);
        };
    };
    const auto offers = [](const QString& path) {
        return [path](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            const std::string name = dialog.objectName().toStdString();
            EXPECT_EQ(files.directory().absolutePath().toStdString(), QFileInfo(path).absolutePath().toStdString())
                << name;
            // value(0) gives an empty name when nothing is selected, so the check fails instead of
            // reading past the list. The dialog is then rejected, which leaves the remembered file
            // as it was.
            EXPECT_EQ(files.selectedFiles().value(0).toStdString(), path.toStdString()) << name;
            return int(QDialog::Rejected);
        };
    };
    Form.Answer(type(archive));
    Form.mnuOpen->trigger();
    ASSERT_EQ(Form.FileName(), archive);
    Form.Answer(type(saved));
    Form.mnuSaveAs->trigger();
    ASSERT_EQ(Form.FileName(), saved);
    // Asked only after Save As has chosen b.TIA, so a memory shared by the two dialogs would offer
    // b.TIA here in place of a.TIA.
    Form.Answer(offers(archive));
    Form.mnuOpen->trigger();
    Form.Answer(offers(saved));
    Form.mnuSaveAs->trigger();

    Form.Answer(type(sheet));
    Form.mnuImport->trigger();
    ASSERT_EQ(Form.Tiles().Count(), 30);
    Form.Answer(offers(sheet));
    Form.mnuImport->trigger();
    EXPECT_EQ(Errors.Texts, std::vector<std::string>{});
}

TEST_F(MainFormTest, CancelledDialogsChangeNothing) {
    const QString archive = Path("a.TIA");
    WriteArchive<TTerrTiles>(archive, 2);
    Open(archive);
    const QString saved = Path("other.TIA");
    const auto commands = {Form.mnuOpen, Form.mnuSaveAs, Form.mnuImport};
    for (QAction* command : commands) {
        SCOPED_TRACE(command->objectName().toStdString());
        const TAttrTiles* tiles = &Form.Tiles();
        MarkView();
        Form.Answer([&](QDialog& dialog) {
            // A file is selected and the dialog still rejected, so a command that read the
            // selection without looking at the result would be found out.
            dynamic_cast<QFileDialog&>(dialog).selectFile(saved);
            return int(QDialog::Rejected);
        });
        command->trigger();
        EXPECT_TRUE(ViewStillMarked());
        EXPECT_EQ(&Form.Tiles(), tiles);
        EXPECT_EQ(Form.Tiles().Count(), 20);
        EXPECT_EQ(Form.FileName(), archive);
    }
    EXPECT_FALSE(QFile::exists(saved));
    // The first dlgOpen is from the Open at the start, the other three from the loop.
    EXPECT_EQ(Form.Shown, QStringList({QStringLiteral("dlgOpen"), QStringLiteral("dlgOpen"), QStringLiteral("dlgSave"),
                                       QStringLiteral("dlgOpenPicture")}));
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_F(MainFormTest, SaveAsksOnlyWhileThereIsNoPathAndSaveAsAlwaysAsks) {
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 3);
    Form.Answer(ChooseFile(sheet));
    Form.mnuImport->trigger();
    ASSERT_EQ(Form.Tiles().Count(), 30);

    const QString first = Path("first.TIA");
    Form.Answer(ChooseFile(first, ArchiveFilters));  // the filter comes from the open dialog
    Form.mnuSave->trigger();
    EXPECT_EQ(Form.windowTitle().toStdString(), CaptionFor(first));
    EXPECT_EQ(LoadResult<TTerrTiles>(first), "30");

    // With the file gone, the load below can succeed only if this Save wrote it anew.
    QFile::remove(first);
    Form.mnuSave->trigger();  // no dialog this time
    EXPECT_EQ(LoadResult<TTerrTiles>(first), "30");

    const QString second = Path("second.TIA");
    Form.Answer([&](QDialog& dialog) {
        // The dialog offers the name from its last use.
        EXPECT_EQ(dynamic_cast<QFileDialog&>(dialog).selectedFiles().value(0), first);
        // Hands over to the usual answer once the offered name has been checked.
        return ChooseFile(second, ArchiveFilters)(dialog);
    });
    Form.mnuSaveAs->trigger();
    EXPECT_EQ(Form.windowTitle().toStdString(), CaptionFor(second));
    EXPECT_EQ(Form.FileName(), second);
    EXPECT_EQ(LoadResult<TTerrTiles>(second), "30");

    EXPECT_EQ(Form.Shown,
              QStringList({QStringLiteral("dlgOpenPicture"), QStringLiteral("dlgSave"), QStringLiteral("dlgSave")}));
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_F(MainFormTest, SaveAfterNewWritesTheNewSetToThePreviousPathWithoutAsking) {
    const QString archive = Path("a.TIA");
    WriteArchive<TTerrTiles>(archive, 2);
    Open(archive);
    Form.Answer(ChooseKind(1));
    Form.mnuNew->trigger();
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 3);
    Form.Answer(ChooseFile(sheet));
    Form.mnuImport->trigger();

    Form.mnuSave->trigger();

    EXPECT_EQ(Form.Shown, QStringList({QStringLiteral("dlgOpen"), QStringLiteral("TileKindDlg"),
                                       QStringLiteral("dlgOpenPicture")}));
    // The archive held 20 terrain tiles. That it now loads as 30 items shows that the new set took
    // its place under the old path.
    EXPECT_EQ(LoadResult<TItemTiles>(archive), "30");
    EXPECT_EQ(Form.windowTitle().toStdString(), CaptionFor(archive));
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_F(MainFormTest, ImportSetsTheCountAndTheGridRows) {
    struct TImportCase {
        int Height;
        const char* Count;
        int GridRows;
        bool SaveEnabled;
    };
    // Ten tiles to each whole 32 pixels of height, and the rest is dropped: 11 * 32 + 5 = 357
    // gives 11 rows and 110 tiles. A sheet 31 high has no whole row, which is no error but an
    // empty set, and there is nothing to save.
    const TImportCase cases[] = {
        {25 * 32, "250", 25, true}, {3 * 32, "30", 10, true}, {31, "0", 10, false}, {11 * 32 + 5, "110", 11, true}};
    for (const TImportCase& c : cases) {
        SCOPED_TRACE(c.Height);
        const QString sheet = Path("sheet.BMP");
        WriteSheet(sheet, 320, c.Height);
        Form.Answer(ChooseFile(sheet, {QStringLiteral("Bitmaps (*.bmp *.png)"), QStringLiteral("Bitmaps (*.bmp)")}));
        Form.mnuImport->trigger();
        EXPECT_EQ(Form.lblTileNum->text().toStdString(), c.Count);
        EXPECT_EQ(Form.grdPreview->RowCount(), c.GridRows);
        EXPECT_EQ(Form.grdPreview->ColCount(), 10);
        EXPECT_EQ(Form.mnuSave->isEnabled(), c.SaveEnabled);
        EXPECT_EQ(Form.mnuSaveAs->isEnabled(), c.SaveEnabled);
        // An import gives the set no path, so the caption does not take the sheet's name.
        EXPECT_EQ(Form.windowTitle().toStdString(), Title + " - Untitled");
        EXPECT_TRUE(IsTerrain(Form));
    }
    EXPECT_TRUE(Errors.Texts.empty());
}

// A name typed into the picture dialog reaches the import even when no such file exists.
TEST_F(MainFormTest, FailedImportShowsItsMessageAndRefreshesNothing) {
    const QString text = Path("readme.bmp");
    WriteBytes(text, std::vector<unsigned char>(100, 'x'));
    const QString missing = Path("missing.bmp");
    const std::pair<QString, std::string> cases[] = {{text, "Bitmap image is not valid."},
                                                     {missing, "Cannot open file " + missing.toStdString() + "."}};
    for (const auto& [path, message] : cases) {
        MarkView();
        Form.Answer(ChooseFile(path));
        Form.mnuImport->trigger();
        EXPECT_EQ(Errors.Texts, std::vector<std::string>{message});
        EXPECT_TRUE(ViewStillMarked());
        // The empty set from the start is still there, so neither failure left part of a sheet
        // behind.
        EXPECT_EQ(Form.Tiles().Count(), 0);
        Errors.Texts.clear();
    }
}

// A failed Save As leaves the current path as it was: the caption stays true, and a later Save goes where
// the caption says, or asks when there is no path.
TEST_F(MainFormTest, FailedSaveAsKeepsTheCurrentPath) {
    const QString archive = Path("a.TIA");
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 4);
    // A folder where the archive should go: the file cannot be created.
    const QString unreachable = Path("folder.TIA");
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder.TIA")));
    // Untitled has to come first, as the window has no path only until the first Open.
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "with a path" : "untitled");
        if (opened) {
            WriteArchive<TTerrTiles>(archive, 2);
            // Two answers are used here: the Discard queued at the end of the untitled round, for
            // the question about its unsaved import, and then the file that Open chooses.
            Open(archive);
        }
        Form.Answer(ChooseFile(sheet));
        Form.mnuImport->trigger();
        const std::string caption = Form.windowTitle().toStdString();
        const QString path = Form.FileName();

        Form.Answer(ChooseFile(unreachable));
        Form.mnuSaveAs->trigger();
        EXPECT_EQ(Errors.Texts, std::vector<std::string>{"Cannot create file " + unreachable.toStdString() + "."});
        EXPECT_EQ(Form.windowTitle().toStdString(), caption);
        EXPECT_EQ(Form.FileName(), path);
        Errors.Texts.clear();

        // Queued only for the untitled round. With a path, Save shows no dialog, and an answer
        // left over would go to the wrong one later.
        if (!opened) Form.Answer(CancelDialog());  // Save asks, as before the Save As
        Form.mnuSave->trigger();
        EXPECT_TRUE(Errors.Texts.empty());
        if (opened) {
            // 40 tiles are those of the imported sheet, where the archive had 20, so Save did
            // write to the path from before the failed Save As.
            EXPECT_EQ(LoadResult<TTerrTiles>(archive), "40");
        }
        EXPECT_EQ(Form.FileName(), path);
        EXPECT_EQ(Form.windowTitle().toStdString(), caption);
        // The imported set was never saved: the next Open asks, and is told to drop it.
        if (!opened) Form.Answer([](QDialog&) { return int(QMessageBox::Discard); });
    }
    EXPECT_EQ(Form.FileName(), archive);
}

TEST_F(MainFormTest, ExitClosesTheWindow) {
    // Shown first, since a window that was never shown would pass the last check without Exit
    // doing anything.
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.mnuExit->trigger();
    EXPECT_FALSE(Form.isVisible());
}
}  // namespace
