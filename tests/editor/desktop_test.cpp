// The editor on a real X server with a window manager (tests/support/xserver.sh), driven through the X
// server with xdotool as a user would: the window's frame, the focus after every kind of dialog, and the
// reload and re-import offered when the user comes back to the window after another program wrote the
// archive or its sheet file, and an import's note in the status bar.
// Elsewhere (the offscreen platform) these tests are skipped.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

#include "about.h"
#include "document.h"
#include "drawgrid.h"
#include "fixtures.h"
#include "formstyle.h"
#include "kinddlg.h"
#include "xdesktop.h"

namespace {
QLineEdit* NameEdit(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// The file dialog, active, with the focus in its name field.
std::function<bool()> FileDialogReady() {
    return [] {
        auto* dialog = ActiveModal<QFileDialog>();
        return dialog && NameEdit(*dialog) && NameEdit(*dialog)->hasFocus();
    };
}

// Types a path into the file dialog; Enter is pressed while the completion list shows it.
std::vector<TStep> TypeAndEnterOverTheCompletionList(const QString& path) {
    return {{"type the name", FileDialogReady(), [path] { TypeText(path); }},
            {"the completion list shows",
             [] {
                 auto* dialog = ActiveModal<QFileDialog>();
                 QCompleter* completer = dialog ? NameEdit(*dialog)->completer() : nullptr;
                 return completer && completer->popup() && completer->popup()->isVisible();
             },
             [] { PressKey("Return"); }}};
}

// The entry of the file called name in the active file dialog's list of files, with that list; invalid
// until the list shows it.
QModelIndex ListEntry(const QString& name, QAbstractItemView*& list) {
    list = nullptr;
    auto* dialog = ActiveModal<QFileDialog>();
    if (!dialog) return {};
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if (view->isVisible() &&
            (view->objectName() == QStringLiteral("listView") || view->objectName() == QStringLiteral("treeView")))
            list = view;
    if (!list) return {};
    const QAbstractItemModel& model = *list->model();
    for (int row = 0; row < model.rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model.index(row, 0, list->rootIndex());
        if (index.data().toString() == name) return index;
    }
    return {};
}

// Accepts the file dialog by a double click on the file's entry, once its folder has been read and the
// list has laid the entry out: its place the same at two looks in a row (the list lays out its entries
// after the model has them, and a click at the place it had before lands beside it).
TStep DoubleClickInTheList(const QString& name) {
    auto seen = std::make_shared<QRect>();
    return {"the file in the list",
            [name, seen] {
                QAbstractItemView* list = nullptr;
                const QModelIndex entry = ListEntry(name, list);
                if (!entry.isValid() || !list->viewport()->rect().contains(list->visualRect(entry))) return false;
                const QRect place = list->visualRect(entry);
                const bool settled = place == *seen;
                *seen = place;
                return settled;
            },
            [name] {
                QAbstractItemView* list = nullptr;
                const QModelIndex entry = ListEntry(name, list);
                ClickAt(*list->viewport(), list->visualRect(entry).center(), 2);
            }};
}


// The question before a changed set is dropped, answered with its button that drops the changes.
TStep DropTheChanges() {
    return {"the question about the changes", MessageBoxReady(),
            [] { Click(*ActiveModal<QMessageBox>()->button(QMessageBox::Discard)); }};
}


class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnXServer()) GTEST_SKIP() << "needs an X server with a window manager (tests/support/xserver.sh)";
        ASSERT_TRUE(Dir.isValid());
    }
    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }

    // Names in this folder are typed through xdotool: letters only.
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/korrabin-desktop-XXXXXX")};
};

TEST_F(DesktopTest, MainWindowsFrameIsWhereTheFormPutsIt) {
    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, WaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(form); }, WaitMs)) << "no frame";
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == QPoint(197, 176); }, WaitMs))
        << "frame at " << form.frameGeometry().x() << "," << form.frameGeometry().y() << ", client at "
        << form.geometry().x() << "," << form.geometry().y();
    EXPECT_EQ(form.centralWidget()->size(), QSize(481, 359));
}

// On a screen too small for the designed place (run with QT_SCALE_FACTOR=2 on the 1280 x 1024 server,
// where it is 640 x 512) the frame moves the least distance that brings it inside, and so do the dialogs;
// where it fits, it stays at the designed place.
TEST_F(DesktopTest, WindowAndDialogsStayOnTheScreen) {
    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, WaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(form); }, WaitMs)) << "no frame";
    const QRect available = form.screen()->availableGeometry();
    const QPoint expected = FitFrame(QRect(QPoint(197, 176), form.frameGeometry().size()), available);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == expected; }, WaitMs))
        << "frame at " << form.frameGeometry().x() << "," << form.frameGeometry().y() << " (" << form.frameGeometry().width()
        << " x " << form.frameGeometry().height() << "), expected " << expected.x() << "," << expected.y();
    EXPECT_TRUE(available.contains(form.frameGeometry()));
    const QRect boxes(form.cbxCanPass()->mapToGlobal(QPoint(0, 0)),
                      form.cbxTarget()->mapToGlobal(QPoint(form.cbxTarget()->width(), form.cbxTarget()->height())));
    EXPECT_TRUE(available.contains(boxes)) << "the flag boxes are off the screen";
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")) {
        EXPECT_EQ(available.size(), QSize(640, 512));
        EXPECT_NE(expected, QPoint(197, 176)) << "the test needs a screen too small for the designed place";
    }

    // A dialog placed over the window, and the two centred ones: each wholly on the screen once it shows.
    // Once it lies wholly on the screen, the dialog is closed (the About box, which Escape leaves open, by its
    // OK button).
    const auto checkAndClose = [](
                                   const char* name, std::function<QWidget*()> dialog, const QRect& area,
                                   std::function<void()> close = [] { PressKey("Escape"); }) {
        return TStep{name, [dialog, area] { return dialog() && area.contains(dialog()->frameGeometry()); }, close};
    };
    RunWithDialogs(*form.mnuImport,
                   {{"type the name", FileDialogReady(), [&] { TypeText(Path("missing.bmp")); }},
                    {"the name is in",
                     [&] {
                         auto* dialog = ActiveModal<QFileDialog>();
                         return dialog && NameEdit(*dialog)->text() == Path("missing.bmp");
                     },
                     [] {
                         auto& dialog = *ActiveModal<QFileDialog>();
                         for (QPushButton* button : dialog.findChildren<QPushButton*>())
                             if (button->isDefault() && button->isVisible()) button->click();
                     }},
                    checkAndClose(
                        "the error box on the screen", [] { return ActiveModal<QMessageBox>(); }, available, [] {}),
                    // Where the screen leaves room, it stays where the toolkit put it: over the window (or
                    // over the file dialog, itself over the window, when that was still the active one).
                    {"the error box over the window",
                     [&] {
                         const QWidget* box = ActiveModal<QMessageBox>();
                         return box && (available.width() < 1000 ||
                                        box->frameGeometry().intersects(form.frameGeometry()));
                     },
                     [] { PressKey("Escape"); }}});
    RunWithDialogs(*form.mnuAbout, {checkAndClose(
                                       "the About box on the screen", [] { return ActiveModal<TAboutBox>(); },
                                       available, [] { ActiveModal<TAboutBox>()->OKButton->click(); })});
    RunWithDialogs(*form.mnuNew,
                   {checkAndClose(
                       "the kind dialog on the screen", [] { return ActiveModal<TTileKindDlg>(); }, available)});
}

// The File menu's keys and the Edit and View menus' keys pressed on the X server, as a user presses them:
// each runs what its item runs. The recent files are reached by keyboard through the menu's accelerators.
TEST_F(DesktopTest, KeysRunTheirCommands) {
    const QString archive = Path("level.TIA");
    WriteArchive<TTerrTiles>(archive, 3);
    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));
    form.grdPreview->setFocus();

    // A key that opens a dialog: the steps run while it is up, as for a menu item.
    const auto runKey = [&](const char* key, const std::vector<TStep>& steps) {
        RunWithDialogs([key] { PressKey(key); }, steps);
    };
    const auto shown = [](const char* name) {
        return [name] {
            QWidget* modal = ActiveModal<QDialog>();
            return modal && modal->objectName() == QLatin1String(name);
        };
    };
    runKey("ctrl+o", TypeAndEnterOverTheCompletionList(archive));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.FileName() == archive; }, WaitMs));
    ASSERT_EQ(form.Tiles().Count(), 30);

    PressKey("ctrl+a");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.grdPreview->SelectedCount() == 30; }, WaitMs));
    PressKey("ctrl+1");  // tile i holds i mod 4
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.grdPreview->SelectedCount() == 15; }, WaitMs));
    PressKey("ctrl+0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.grdPreview->SelectedCount() == 8; }, WaitMs));
    PressKey("ctrl+m");
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.mnuShowMarks->isChecked(); }, WaitMs));
    PressKey("ctrl+m");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.mnuShowMarks->isChecked(); }, WaitMs));

    // A changed set: the keys that drop it ask first; Escape there cancels the command.
    PressKey("ctrl+2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.grdPreview->SelectedCount() == 14; }, WaitMs));
    form.grdPreview->setFocus();
    ClickAt(*form.cbxCanPass(), QPoint(7, form.cbxCanPass()->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Tiles().GetAttr(2) == 3; }, WaitMs));
    form.grdPreview->setFocus();
    runKey("ctrl+n", {{"the question", shown("dlgSaveChanges"), [] { PressKey("Escape"); }}});
    runKey("ctrl+o", {{"the question", shown("dlgSaveChanges"), [] { PressKey("Escape"); }}});
    runKey("ctrl+shift+s", {{"the save dialog", shown("dlgSave"), [] { PressKey("Escape"); }}});
    runKey("ctrl+i", {{"the picture dialog", shown("dlgOpenPicture"), [] { PressKey("Escape"); }}});
    EXPECT_EQ(form.FileName(), archive);
    PressKey("ctrl+s");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Modified(); }, WaitMs));
    EXPECT_EQ(LoadResult<TTerrTiles>(archive), "30");

    // Alt+F, R, 1: the newest recent file, opened again after the question's "don't save".
    ClickAt(*form.cbxCanPass(), QPoint(7, form.cbxCanPass()->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Modified(); }, WaitMs));
    form.grdPreview->setFocus();
    runKey("alt+f", {{"the file menu", [&] { return form.F1->isVisible(); }, [] { PressKey("r"); }},
                     {"the recent files", [&] { return form.mnuRecent->isVisible(); }, [] { PressKey("1"); }},
                     {"the question", shown("dlgSaveChanges"), [] { PressKey("alt+n"); }}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Modified() && form.Tiles().GetAttr(2) == 3; }, WaitMs));

    PressKey("ctrl+q");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, WaitMs));
}

// After each dialog, however it was closed, no other window of the program stays up, the main window is
// active, the grid has the focus again, and the first arrow key moves the grid's current cell.
TEST_F(DesktopTest, FocusComesBackToTheGridAfterEveryDialog) {
    const QString archive = Path("level.TIA");
    WriteArchive<TTerrTiles>(archive, 3);
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 3);

    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));
    form.grdPreview->setFocus();
    const auto current = [&] { return form.grdPreview->Col() + form.grdPreview->Row() * 10; };

    struct TCase {
        const char* Name;
        QAction* Command;
        std::vector<TStep> Steps;
    };
    const TCase cases[] = {
        {"Open: a typed name, Enter over the completion list", form.mnuOpen,
         TypeAndEnterOverTheCompletionList(archive)},
        // The dialog shows the archive's folder: the case above chose the archive there by its whole path.
        {"Open: a double click on the archive in the file list",
         form.mnuOpen,
         {DoubleClickInTheList(QStringLiteral("level.TIA"))}},
        {"About: Enter",
         form.mnuAbout,
         {{"the box is up", [] { return ActiveModal<TAboutBox>() != nullptr; }, [] { PressKey("Return"); }}}},
        {"About: the OK button",
         form.mnuAbout,
         {{"the box is up", [] { return ActiveModal<TAboutBox>() != nullptr; },
           [] { Click(*ActiveModal<TAboutBox>()->OKButton); }}}},
        // Openbox's Alt+F4 closes the window as its frame's close box does (WM_DELETE_WINDOW); the frame's
        // buttons themselves are not where Qt can tell until the frame's extents arrive.
        {"About: closed by the window manager, Alt+F4",
         form.mnuAbout,
         {{"the box is up", [] { return ActiveModal<TAboutBox>() != nullptr; }, [] { PressKey("alt+F4"); }}}},
        {"Save As over the archive, Enter over the completion list, Yes to the question", form.mnuSaveAs,
         [&] {
             std::vector<TStep> steps = TypeAndEnterOverTheCompletionList(archive);
             steps.push_back({"the overwrite question", MessageBoxReady(),
                              [] { Click(*ActiveModal<QMessageBox>()->button(QMessageBox::Yes)); }});
             return steps;
         }()},
        {"Save As: Escape", form.mnuSaveAs, {{"the dialog is up", FileDialogReady(), [] { PressKey("Escape"); }}}},
        {"Import: a typed name, Enter over the completion list", form.mnuImport,
         TypeAndEnterOverTheCompletionList(sheet)},
        {"Import: a double click on the sheet in the file list",
         form.mnuImport,
         {DoubleClickInTheList(QStringLiteral("sheet.bmp"))}},
        {"Import of a missing file: the dialog's Open button, Enter in the error box",
         form.mnuImport,
         {{"type the name", FileDialogReady(), [&] { TypeText(Path("missing.bmp")); }},
          {"the name is in",
           [&] {
               auto* dialog = ActiveModal<QFileDialog>();
               return dialog && NameEdit(*dialog)->text() == Path("missing.bmp");
           },
           [] {
               auto& dialog = *ActiveModal<QFileDialog>();
               for (QPushButton* button : dialog.findChildren<QPushButton*>())
                   if (button->isDefault() && button->isVisible()) Click(*button);
           }},
          {"the error box", MessageBoxReady(), [] { PressKey("Return"); }}}},
        {"New: the question's button to drop the changes, the kind dialog's Cancel button",
         form.mnuNew,
         {DropTheChanges(),
          {"the dialog is up", [] { return ActiveModal<TTileKindDlg>() != nullptr; },
           [] { Click(*ActiveModal<TTileKindDlg>()->Button2); }}}},
        {"Open: the question's button to drop the changes, the dialog's Cancel button",
         form.mnuOpen,
         {DropTheChanges(),
          {"the dialog is up", FileDialogReady(),
           [] {
               auto& dialog = *ActiveModal<QFileDialog>();
               for (QPushButton* button : dialog.findChildren<QPushButton*>())
                   if (!button->isDefault() && button->isVisible() && button->text().contains(QStringLiteral("Cancel")))
                       Click(*button);
           }}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RunWithDialogs(*c.Command, c.Steps);
        EXPECT_TRUE(QTest::qWaitFor([&] { return OtherWindowsShown(form).isEmpty(); }, WaitMs))
            << OtherWindowsShown(form).join(u',').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, WaitMs));
        EXPECT_EQ(QApplication::focusWidget(), form.grdPreview);
        ASSERT_EQ(form.Tiles().Count(), 30) << "the steps went wrong";
        // The cell moves right and, at the row's end, back to the left.
        const int before = current();
        const bool right = before % 10 < 9;
        PressKey(right ? "Right" : "Left");
        EXPECT_TRUE(QTest::qWaitFor([&] { return current() == before + (right ? 1 : -1); }, WaitMs))
            << "the first key did not reach the grid";
    }
    EXPECT_EQ(form.FileName(), archive);
}

// Another program's window beside the editor's, for the user to go to and come back from.
class TOtherProgram {
public:
    explicit TOtherProgram(TMainForm& form) : FForm(form) {
        FWindow.setWindowTitle(QStringLiteral("another program"));
        FWindow.resize(200, 150);
        FWindow.move(form.frameGeometry().right() + 40, form.frameGeometry().top());
        FWindow.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&FWindow, WaitMs));
    }
    // Clicks into the other window; the command returned clicks back into the editor's grid.
    std::function<void()> GoAway() {
        Click(FWindow);
        EXPECT_TRUE(QTest::qWaitFor([&] { return FWindow.isActiveWindow(); }, WaitMs)) << "the other window";
        return [this] { ClickAt(*FForm.grdPreview->viewport(), QPoint(16, 16)); };
    }
    // Away and back with no question: an absence shows only over some time, and an offer, queued behind the
    // activation, would come well within the 300 ms waited once the window is active again.
    void ComeBackAsksNothing() {
        RunWithDialogs(GoAway(), {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return FForm.isActiveWindow(); }, WaitMs));
        QTest::qWait(300);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

private:
    TMainForm& FForm;
    QWidget FWindow;
};

// The question box of that name is the active modal one.
std::function<bool()> BoxUp(const char* name) {
    return [name] {
        QWidget* modal = ActiveModal<QMessageBox>();
        return modal && modal->objectName() == QLatin1String(name);
    };
}

// The user switches to another window, a script runs tia on the open archive meanwhile, and the user
// clicks back into the editor: the window offers to reload the file, once for that change.
TEST_F(DesktopTest, ReloadIsOfferedWhenTheUserComesBack) {
    const QString archive = Path("level.TIA");
    WriteArchive<TTerrTiles>(archive, 3);
    TMainForm form;
    form.OpenArgument(archive);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));
    ASSERT_EQ(form.Tiles().GetAttr(7), 3);  // tile i holds i mod 4
    TOtherProgram other(form);
    const auto offer = BoxUp("dlgReloadChanged");

    // Coming back with nothing changed: no question.
    other.ComeBackAsksNothing();

    const auto away = other.GoAway();
    ASSERT_EQ(QProcess::execute(QStringLiteral(TIA_PROGRAM),
                                {QStringLiteral("flags"), archive, QStringLiteral("--clear"), QStringLiteral("7:pass"),
                                 QStringLiteral("--clear"), QStringLiteral("7:target")}),
              0);
    RunWithDialogs(away, {{"the reload offer", offer, [] { PressKey("alt+r"); }}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Tiles().GetAttr(7) == 0; }, WaitMs)) << "not reloaded";
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.FileName(), archive);

    // The same file, reloaded: coming back again asks nothing.
    other.ComeBackAsksNothing();

    // Declined once, a change is not offered again.
    const auto declined = other.GoAway();
    ASSERT_EQ(QProcess::execute(QStringLiteral(TIA_PROGRAM),
                                {QStringLiteral("flags"), archive, QStringLiteral("--set"), QStringLiteral("8:pass")}),
              0);
    RunWithDialogs(declined, {{"the reload offer", offer, [] { PressKey("Escape"); }}});
    EXPECT_EQ(form.Tiles().GetAttr(8), 0);
    other.ComeBackAsksNothing();
    EXPECT_EQ(form.Tiles().GetAttr(8), 0);
}


// The error box up, over the main window, with its message and the reason under it.
TStep TheErrorBox(const QWidget& main, const QString& text, const QString& detail, const char* snap) {
    return {"the error box",
            [] {
                auto* box = ActiveModal<QMessageBox>();
                return box && box->objectName() == QStringLiteral("dlgError");
            },
            [&main, text, detail, snap] {
                auto* box = ActiveModal<QMessageBox>();
                EXPECT_EQ(box->text(), text);
                EXPECT_EQ(box->informativeText(), detail);
                EXPECT_TRUE(main.frameGeometry().contains(box->frameGeometry().center()))
                    << "the box is away from the window";
                Snap(snap);
                PressKey("Return");
            }};
}

TStep TheQuestion(const char* name, const char* key, const char* snap = nullptr) {
    return {name,
            [name] {
                auto* box = ActiveModal<QMessageBox>();
                return box && box->objectName() == QLatin1String(name);
            },
            [key, snap] {
                if (snap) Snap(snap);
                PressKey(key);
            }};
}

// A PNG picked at Open by mistake: the box says what it is, the archive stays open, and an import of its
// own sheet and Ctrl+S write it back byte for byte, flags and all.
TEST_F(DesktopTest, AWrongFileAtOpenKeepsTheArchive) {
    const QString archive = Path("ground.TIA"), sheet = Path("sheet.bmp"), picture = Path("picture.png");
    WriteSheetRows(sheet, 3);
    {
        TDocument made;
        made.Import(sheet);
        made.ChangeAttrs({1, 5, 9}, {1, 2, 3}, QStringLiteral("flags"));
        ASSERT_EQ(made.Save(archive), TDiskChange::None);
    }
    const std::vector<unsigned char> before = ReadBytes(archive);
    WriteBytes(picture, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    TMainForm form;
    form.OpenArgument(archive);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));

    std::vector<TStep> open = TypeAndEnterOverTheCompletionList(picture);
    open.push_back(TheErrorBox(form, QStringLiteral("File signature not match."),
                               QStringLiteral("這是PNG 圖檔，不是圖塊檔。"), "wrong-file-at-open.png"));
    RunWithDialogs([] { PressKey("ctrl+o"); }, open);
    EXPECT_EQ(form.FileName(), archive);
    EXPECT_EQ(form.Tiles().Count(), 30);
    EXPECT_EQ(form.Tiles().GetAttr(5), 2);

    std::vector<TStep> import = TypeAndEnterOverTheCompletionList(sheet);
    RunWithDialogs([] { PressKey("ctrl+i"); }, import);
    ASSERT_TRUE(form.Modified());
    RunWithDialogs([] { PressKey("ctrl+s"); }, {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Modified(); }, WaitMs));
    EXPECT_EQ(ReadBytes(archive), before);
}

// An archive cut short: said at once, and its first Save asks, Cancel by Enter, before the missing pixels
// are written black.
TEST_F(DesktopTest, ATruncatedArchiveIsToldAndAskedAbout) {
    const QString archive = Path("cut.TIA");
    WriteArchive<TTerrTiles>(archive, 3);
    std::vector<unsigned char> bytes = ReadBytes(archive);
    const std::size_t whole = bytes.size();
    bytes.resize(whole - 5000);
    WriteBytes(archive, bytes);
    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));
    RunWithDialogs([&] { form.OpenArgument(archive); }, {TheQuestion("dlgShortSheet", "Return", "short-sheet.png")});
    EXPECT_EQ(form.FileName(), archive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isActiveWindow(); }, WaitMs));

    RunWithDialogs([] { PressKey("ctrl+s"); }, {TheQuestion("dlgSaveShortSheet", "Return", "save-short-sheet.png")});
    EXPECT_EQ(ReadBytes(archive).size(), whole - 5000) << "Enter is Cancel";
    RunWithDialogs([] { PressKey("ctrl+s"); }, {TheQuestion("dlgSaveShortSheet", "alt+s")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadBytes(archive).size() == whole; }, WaitMs));
    // Asked once: the sheet is whole now.
    RunWithDialogs([] { PressKey("ctrl+s"); }, {});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Save As into a folder that takes no file: the box gives the system's reason, over the window the file
// dialog came from.
TEST_F(DesktopTest, AFolderThatTakesNoFileIsSaidWhy) {
    const QString archive = Path("ground.TIA");
    WriteArchive<TTerrTiles>(archive, 2);
    // sysfs refuses a new file even to root, for whom a folder's mode is no bar.
    QString closed = QStringLiteral("/sys");
    if (::geteuid() != 0) {
        closed = Path("closed");
        ASSERT_TRUE(QDir().mkdir(closed));
        ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString target = closed + QStringLiteral("/GROUND.TIA");
    TMainForm form;
    form.OpenArgument(archive);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));
    std::vector<TStep> steps = {{"type the name", FileDialogReady(), [target] {
                                     TypeText(target);
                                     PressKey("Return");
                                 }}};
    steps.push_back(TheErrorBox(form, QStringLiteral("Cannot create file %1.").arg(target),
                                QStringLiteral("權限不足。"), "read-only-folder.png"));
    RunWithDialogs(*form.mnuSaveAs, steps);
    EXPECT_EQ(form.FileName(), archive);
}

// Ctrl+I on a PNG 300 pixels wide over an archive of 1,020 tiles with flags: the note in the status bar
// says the counts, the columns filled with white, and the flagged tiles dropped that Undo brings back;
// Ctrl+Z brings back the count and the flags.
TEST_F(DesktopTest, ANarrowSheetIsToldInTheStatusBarAndUndone) {
    const QString archive = Path("level.TIA"), sheet = Path("narrow.png");
    WriteArchive<TTerrTiles>(archive, 102);  // tile i holds i mod 4
    QImage narrow(300, 320, QImage::Format_RGB32);
    narrow.fill(QColor(40, 120, 200));
    ASSERT_TRUE(narrow.save(sheet, "PNG"));
    TMainForm form;
    form.OpenArgument(archive);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));
    auto* note = form.findChild<QLabel*>(QStringLiteral("lblImportNote"));
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isVisible());

    RunWithDialogs([] { PressKey("ctrl+i"); }, TypeAndEnterOverTheCompletionList(sheet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }, WaitMs)) << "no note";
    EXPECT_EQ(form.Tiles().Count(), 100);
    EXPECT_EQ(note->text().toStdString(),
              "匯入圖檔：1020 → 100 張圖片；300 x 320：第 300–319 欄補成白色；變更 100 張、新增 0 張、移除 920 張；"
              "移除的圖片中有 690 張帶有屬性，可用「復原」取回");
    // The label shows its start in the bar, under the grid, inside the window's frame, once the file
    // dialog has gone and the window is active again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isActiveWindow() && OtherWindowsShown(form).isEmpty(); }, WaitMs));
    const QRect shown(note->mapToGlobal(QPoint(0, 0)), note->size());
    EXPECT_TRUE(form.frameGeometry().contains(shown.topLeft()));
    EXPECT_GT(shown.top(), form.grdPreview->mapToGlobal(QPoint(0, form.grdPreview->height())).y() - 1);
    // All of it: the lines it needs at its width fit in its height, and the grid keeps its size.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    EXPECT_EQ(form.centralWidget()->size(), QSize(481, 359));
    const int withNote = form.frameGeometry().height();
    Snap("narrow-sheet-note.png");

    RunWithDialogs([] { PressKey("ctrl+z"); }, {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Tiles().Count() == 1020; }, WaitMs)) << "not undone";
    for (const int n : {99, 100, 1017, 1019}) EXPECT_EQ(form.Tiles().GetAttr(n), n % 4) << n;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }, WaitMs)) << "the note stays";
    // The window as the window manager frames it again, without the bar.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry().height() < withNote; }, WaitMs));
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    Snap("narrow-sheet-undone.png");
}

// The user goes to another program, rewrites the archive's sheet file there, and clicks back into the
// editor: the window offers to import it again, once for that change.
TEST_F(DesktopTest, ReimportIsOfferedWhenTheUserComesBack) {
    const QString archive = Path("level.TIA"), sheet = Path("art.bmp");
    WriteArchive<TTerrTiles>(archive, 2);
    WriteSheetRows(sheet, 2);
    {
        TDocument made;  // the archive made from the sheet file, which it remembers
        made.Open(archive);
        made.Import(sheet);
        ASSERT_EQ(made.Save(archive), TDiskChange::None);
    }
    TMainForm form;
    form.OpenArgument(archive);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, WaitMs));
    ASSERT_EQ(form.Tiles().Count(), 20);
    TOtherProgram other(form);
    const auto offer = BoxUp("dlgReimportChanged");
    other.ComeBackAsksNothing();

    const auto away = other.GoAway();
    WriteSheetRows(sheet, 3);
    RunWithDialogs(away, {{"the re-import offer", offer, [] {
                               Snap("reimport-offer.png");
                               PressKey("alt+i");
                           }}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Tiles().Count() == 30; }, WaitMs)) << "not imported again";
    EXPECT_TRUE(form.Modified());
    other.ComeBackAsksNothing();

    // Declined once, a change is not offered again.
    const auto declined = other.GoAway();
    WriteSheetRows(sheet, 4);
    RunWithDialogs(declined, {{"the re-import offer", offer, [] { PressKey("Escape"); }}});
    EXPECT_EQ(form.Tiles().Count(), 30);
    other.ComeBackAsksNothing();
    EXPECT_EQ(form.Tiles().Count(), 30);
}
}  // namespace
