// New, Open, Exit and the close box on a changed set: the question, each of its answers, and when it
// is not asked.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>

#include "editing.h"
#include "paths.h"

namespace {

class AskSaveTest;

// A command that drops the set, and how to see that it went on.
struct TCommand {
    const char* Name;
    std::function<void(AskSaveTest&)> Run;
    // Answers the command's own dialog, when it goes on to show one.
    std::function<void(AskSaveTest&)> AnswerOwnDialog;
    std::function<bool(AskSaveTest&)> WentOn;
    QStringList OwnDialogs;
};

class AskSaveTest : public EditingTest {
public:
    // An archive whose tile 5 the user then changes: a flag written back, or, with pending, only ticked.
    void OpenAndChange(bool pending = false) {
        Archive = OpenArchive("a.TIA", 3, [](int) { return std::uint8_t(0); });
        Other = Path("b.TIA");
        WriteArchive<TTerrTiles>(Other, 1);
        Click(5);
        ClickBox(Bit0());
        if (!pending) Click(6);
        ASSERT_TRUE(Form.Modified());
        Form.Shown.clear();
    }
    int SavedAttr5() const {
        TTerrTiles tiles;
        tiles.LoadFromFile(FilePath(Archive));
        return tiles.GetAttr(5);
    }

    QString Archive, Other;
};

void PrintTo(const TCommand& c, std::ostream* out) { *out << c.Name; }

const QString KindDlg = QStringLiteral("TileKindDlg");
const QString OpenDlg = QStringLiteral("dlgOpen");
const QString Question = QStringLiteral("dlgSaveChanges");

const TCommand Commands[] = {
    {"New",
     [](AskSaveTest& t) { t.Form.mnuNew->trigger(); },
     [](AskSaveTest& t) { t.Form.Answer(ChooseKindOk()); },
     [](AskSaveTest& t) { return t.Form.Tiles().Count() == 0; },
     {KindDlg}},
    {"Open",
     [](AskSaveTest& t) { t.Form.mnuOpen->trigger(); },
     [](AskSaveTest& t) { t.Form.Answer(ChooseFile(t.Other)); },
     [](AskSaveTest& t) { return t.Form.FileName() == t.Other; },
     {OpenDlg}},
    {"Exit",
     [](AskSaveTest& t) { t.Form.mnuExit->trigger(); },
     [](AskSaveTest&) {},
     [](AskSaveTest& t) { return !t.Form.isVisible(); },
     {}},
    {"CloseBox",
     [](AskSaveTest& t) { t.Form.close(); },
     [](AskSaveTest&) {},
     [](AskSaveTest& t) { return !t.Form.isVisible(); },
     {}},
};

class AskSaveCommandTest : public AskSaveTest, public ::testing::WithParamInterface<TCommand> {};

TEST_P(AskSaveCommandTest, SaveSavesThenGoesOn) {
    const TCommand& c = GetParam();
    OpenAndChange();
    Form.Answer(AnswerQuestion(QMessageBox::Save));
    c.AnswerOwnDialog(*this);
    c.Run(*this);
    EXPECT_EQ(SavedAttr5(), 1);
    EXPECT_TRUE(c.WentOn(*this));
    EXPECT_EQ(Form.Shown, QStringList{Question} + c.OwnDialogs);  // saved to the known path, no dialog
    EXPECT_TRUE(Errors.Texts.empty());
}

TEST_P(AskSaveCommandTest, DontSaveGoesOnWithoutSaving) {
    const TCommand& c = GetParam();
    OpenAndChange();
    Form.Answer(AnswerQuestion(QMessageBox::Discard));
    c.AnswerOwnDialog(*this);
    c.Run(*this);
    EXPECT_EQ(SavedAttr5(), 0);
    EXPECT_TRUE(c.WentOn(*this));
    EXPECT_EQ(Form.Shown, QStringList{Question} + c.OwnDialogs);
}

TEST_P(AskSaveCommandTest, CancelChangesNothing) {
    const TCommand& c = GetParam();
    OpenAndChange();
    Form.Answer(AnswerQuestion(QMessageBox::Cancel));
    c.Run(*this);
    EXPECT_EQ(SavedAttr5(), 0);
    EXPECT_FALSE(c.WentOn(*this));
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Form.Shown, QStringList{Question});
    EXPECT_EQ(Form.Tiles().GetAttr(5), 1);
    EXPECT_TRUE(Form.Modified());
    EXPECT_TRUE(Form.mnuUndo->isEnabled());
}

// A tick not yet written back counts as a change, and Save keeps it.
TEST_P(AskSaveCommandTest, PendingTickIsAskedAboutAndSaved) {
    const TCommand& c = GetParam();
    OpenAndChange(true);
    ASSERT_EQ(Form.Tiles().GetAttr(5), 0);
    Form.Answer(AnswerQuestion(QMessageBox::Save));
    c.AnswerOwnDialog(*this);
    c.Run(*this);
    EXPECT_EQ(SavedAttr5(), 1);
    EXPECT_TRUE(c.WentOn(*this));
}

// An unchanged set is never asked about: after opening and browsing, after an undo back to the saved
// state, after a save.
TEST_P(AskSaveCommandTest, NoQuestionForAnUnchangedSet) {
    const TCommand& c = GetParam();
    const std::function<void(AskSaveTest&)> ways[] = {
        [](AskSaveTest& t) {
            t.OpenArchive("a.TIA", 3);
            t.Click(4);
            t.Click(7, Qt::ShiftModifier);
            t.Click(12);
        },
        [](AskSaveTest& t) {
            t.OpenAndChange();
            t.Form.mnuUndo->trigger();
        },
        [](AskSaveTest& t) {
            t.OpenAndChange(true);
            t.Click(5);  // the tick written back
            t.Form.mnuSave->trigger();
        },
    };
    for (const auto& way : ways) {
        way(*this);
        Form.Shown.clear();
        Other = Path("b.TIA");
        WriteArchive<TTerrTiles>(Other, 1);
        c.AnswerOwnDialog(*this);
        c.Run(*this);
        EXPECT_EQ(Form.Shown, c.OwnDialogs);
        EXPECT_TRUE(c.WentOn(*this));
        if (!Form.isVisible()) return;
        // Back to a set the next way can open over without a question.
        if (Form.Modified()) Form.mnuUndo->trigger();
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, AskSaveCommandTest, ::testing::ValuesIn(Commands),
                         [](const ::testing::TestParamInfo<TCommand>& info) { return info.param.Name; });

// Save from the question asks for a name when there is none; cancelling that dialog stops the command.
TEST_F(AskSaveTest, SaveWithoutANameAsksForOne) {
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 2);
    Import(sheet);
    ASSERT_TRUE(Form.Modified());
    Form.Shown.clear();

    Form.Answer(AnswerQuestion(QMessageBox::Save));
    Form.Answer(CancelDialog());
    Form.close();
    EXPECT_TRUE(Form.isVisible());
    EXPECT_TRUE(Form.Modified());

    const QString archive = Path("new.TIA");
    Form.Answer(AnswerQuestion(QMessageBox::Save));
    Form.Answer(ChooseFile(archive));
    Form.close();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(LoadResult<TTerrTiles>(archive), "20");
    EXPECT_EQ(Form.Shown, QStringList({Question, QStringLiteral("dlgSave"), Question, QStringLiteral("dlgSave")}));
}

// A save that fails shows its error and stops the command: the window stays, with its changes.
TEST_F(AskSaveTest, FailedSaveFromTheQuestionKeepsTheWindowOpen) {
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
    const QString archive = Path("sub/a.TIA");
    WriteArchive<TTerrTiles>(archive, 3);
    Form.Answer(ChooseFile(archive));
    Form.mnuOpen->trigger();
    Click(5);
    Click(7, Qt::ShiftModifier);
    ClickBox(Bit0());
    ASSERT_TRUE(QDir(Path("sub")).removeRecursively());

    const std::function<void()> commands[] = {[&] { Form.mnuExit->trigger(); }, [&] { Form.close(); },
                                              [&] { Form.mnuNew->trigger(); }, [&] { Form.mnuOpen->trigger(); }};
    for (const auto& command : commands) {
        Errors.Texts.clear();
        Form.Answer(AnswerQuestion(QMessageBox::Save));
        command();
        EXPECT_EQ(Errors.Texts, std::vector<std::string>{"Cannot create file " + archive.toStdString() + "."});
        EXPECT_TRUE(Form.isVisible());
        EXPECT_TRUE(Form.Modified());
        EXPECT_EQ(Form.Tiles().Count(), 30);
        EXPECT_EQ(Form.Tiles().GetAttr(6), 3);
    }
}

// The question itself: caption, text, buttons, and the keys that answer it.
TEST_F(AskSaveTest, QuestionBoxAnswersByKeyboard) {
    OpenAndChange();
    struct TKeyCase {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Closes;
    };
    const TKeyCase keys[] = {
        {"Escape cancels", Qt::Key_Escape, Qt::NoModifier, false},
        {"Enter saves", Qt::Key_Return, Qt::NoModifier, true},
    };
    for (const TKeyCase& k : keys) {
        SCOPED_TRACE(k.Name);
        Form.show();
        Form.Answer([&](QDialog& dialog) {
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            EXPECT_EQ(box.windowTitle().toStdString(), ApplicationTitle);
            EXPECT_EQ(box.text().toStdString(), "要儲存對 " + Archive.toStdString() + " 所做的變更嗎？");
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Save));
            QTimer::singleShot(0, &box, [&box, &k] { QTest::keyClick(&box, k.Key, k.Modifiers); });
            return box.exec();
        });
        Form.close();
        EXPECT_EQ(Form.isVisible(), !k.Closes);
    }
    EXPECT_EQ(SavedAttr5(), 1);
}

// Don't save with the keyboard: Tab to its button, then Space.
TEST_F(AskSaveTest, DontSaveByTabAndSpace) {
    OpenAndChange();
    Form.Answer([](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        QTimer::singleShot(0, &box, [&box] {
            for (int i = 0; i < 4 && box.focusWidget() != box.button(QMessageBox::Discard); ++i)
                QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Tab);
            QTest::keyClick(box.focusWidget(), Qt::Key_Space);
        });
        // A box the keys did not reach gives up rather than wait for ever.
        QTimer::singleShot(3000, &box, [&box] { box.reject(); });
        return box.exec();
    });
    Form.close();
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(SavedAttr5(), 0);
}

// An archive dropped on a changed set is an Open: it asks first. A dropped picture is an Import, which
// asks nothing and is a step to undo.
TEST_F(AskSaveTest, DroppedArchiveAsksFirst) {
    const auto drop = [this](const QString& path) { Drop(path); };
    OpenAndChange();
    Form.Answer(AnswerQuestion(QMessageBox::Cancel));
    drop(Other);
    EXPECT_EQ(Form.FileName(), Archive);
    EXPECT_EQ(Form.Tiles().GetAttr(5), 1);

    Form.Answer(AnswerQuestion(QMessageBox::Discard));
    drop(Other);
    EXPECT_EQ(Form.FileName(), Other);
    EXPECT_EQ(Form.Shown, QStringList({Question, Question}));

    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 4);
    drop(sheet);
    EXPECT_EQ(Form.Tiles().Count(), 40);
    EXPECT_EQ(Form.mnuUndo->text().toStdString(), "復原(&U) 匯入圖檔");
    EXPECT_EQ(Form.Shown.size(), 2u);
}

}  // namespace
