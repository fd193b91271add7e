// The File menu: its keys, its list of recent archives, and the pictures Import and a drop take.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

#include "editing.h"
#include "settings.h"

namespace {

class FileMenuTest : public EditingTest {
public:
    // The submenu's captions, "-" for the separator.
    static QStringList Captions(const TMainForm& form) {
        QStringList captions;
        for (const QAction* item : form.mnuRecent->actions())
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return captions;
    }
    QStringList Captions() const { return Captions(Form); }
    QAction* Entry(int i) const { return Form.mnuRecent->actions().at(i); }
    QString Archive(const char* name) const {
        const QString path = Path(name);
        WriteArchive<TTerrTiles>(path, 1);
        return path;
    }
    void Open(const QString& path) {
        Form.Answer(ChooseFile(path));
        Form.mnuOpen->trigger();
    }
};

const QString Clear = QString::fromUtf8("清除清單");

TEST_F(FileMenuTest, FileMenuKeysRunTheirItems) {
    const std::pair<QAction*, QKeySequence> keys[] = {
        {Form.mnuNew, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {Form.mnuOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {Form.mnuSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {Form.mnuSaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {Form.mnuImport, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {Form.mnuExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const auto& [item, key] : keys) EXPECT_EQ(item->shortcuts(), QList<QKeySequence>{key});
    const QList<QAction*> items = Form.F1->actions();
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[9], Form.mnuRecent->menuAction());
    EXPECT_EQ(items[10], Form.mnuExit);
    EXPECT_EQ(Form.mnuRecent->title().toStdString(), "最近開啟的檔案(&R)");

    // Each key shows what its item shows, the question first on a changed set.
    const QString a = Archive("a.TIA");
    Form.Answer(ChooseFile(a));
    Keys(QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_EQ(Form.FileName(), a);
    Click(1);
    ClickBox(Bit1());
    Form.Shown.clear();
    Form.Answer(AnswerQuestion(QMessageBox::Cancel));
    Keys(QKeySequence(Qt::CTRL | Qt::Key_N));
    Form.Answer(CancelDialog());
    Keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Form.Answer(CancelDialog());
    Keys(QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(Form.Shown, (QStringList{QStringLiteral("dlgSaveChanges"), QStringLiteral("dlgSave"),
                                       QStringLiteral("dlgOpenPicture")}));
    Keys(QKeySequence(Qt::CTRL | Qt::Key_S));  // a known path: no dialog
    EXPECT_FALSE(Form.Modified());
    EXPECT_EQ(LoadResult<TTerrTiles>(a), "10");
    Keys(QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(Errors.Texts.empty());
}

// Opened and saved archives, newest first, each once, eight at most, numbered; kept for the next run.
TEST_F(FileMenuTest, ListKeepsTheLastEightNewestFirst) {
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("-"), Clear}));
    EXPECT_FALSE(Form.mnuRecent->actions().last()->isEnabled());
    QStringList opened;
    for (const char* name : {"a.TIA", "b.TIA", "c.TIA", "d.TIA", "e.TIA", "f.TIA", "g.TIA", "h.TIA", "i.TIA"}) {
        opened.prepend(Archive(name));
        Open(opened.first());
    }
    const QString saved = Path("saved & kept.TIA");
    Form.Answer(ChooseFile(saved));
    Form.mnuSaveAs->trigger();
    Open(opened[3]);  // f.TIA comes up again
    const QStringList expected = {opened[3], saved, opened[0], opened[1], opened[2], opened[4], opened[5], opened[6]};
    EXPECT_EQ(Form.RecentFiles().Files(), expected);
    QStringList captions;
    for (int i = 0; i < 8; ++i)
        captions << QStringLiteral("&%1 %2").arg(i + 1).arg(QString(expected[i]).replace(u'&', QStringLiteral("&&")));
    captions << QStringLiteral("-") << Clear;
    EXPECT_EQ(Captions(), captions);
    EXPECT_TRUE(Form.mnuRecent->actions().last()->isEnabled());

    TMainForm next;
    EXPECT_EQ(next.RecentFiles().Files(), expected);
    EXPECT_EQ(Captions(next), captions);

    Form.mnuRecent->actions().last()->trigger();
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("-"), Clear}));
    TMainForm last;
    EXPECT_TRUE(last.RecentFiles().Files().isEmpty());
}

// An entry opens its archive as Open does, the question first; one that no longer opens gives Open's
// error and leaves the list.
TEST_F(FileMenuTest, EntryOpensItsArchiveOrLeavesTheList) {
    const QString a = Archive("a.TIA"), b = Archive("b.TIA");
    Open(a);
    Open(b);
    Click(1);
    ClickBox(Bit1());
    Form.Shown.clear();
    Form.Answer(AnswerQuestion(QMessageBox::Cancel));
    Entry(1)->trigger();
    EXPECT_EQ(Form.FileName(), b);
    Form.Answer(AnswerQuestion(QMessageBox::Discard));
    Entry(1)->trigger();
    EXPECT_EQ(Form.FileName(), a);
    EXPECT_EQ(Form.Shown, (QStringList{QStringLiteral("dlgSaveChanges"), QStringLiteral("dlgSaveChanges")}));
    EXPECT_EQ(Form.RecentFiles().Files(), (QStringList{a, b}));

    // What Open says of the missing file.
    ASSERT_TRUE(QFile::remove(b));
    Form.OpenArgument(b);
    ASSERT_EQ(Errors.Texts.size(), 1u);
    const std::string message = Errors.Texts[0];
    Errors.Texts.clear();
    Open(a);
    EXPECT_EQ(Form.RecentFiles().Files(), (QStringList{a, b}));
    Entry(1)->trigger();
    EXPECT_EQ(Errors.Texts, std::vector<std::string>{message});
    EXPECT_EQ(Form.RecentFiles().Files(), QStringList{a});
    EXPECT_EQ(Captions(), (QStringList{QStringLiteral("&1 ") + a, QStringLiteral("-"), Clear}));
    EXPECT_EQ(EditorSettings()->value(QStringLiteral("RecentFiles")).toStringList(), QStringList{a});
}

// Import's first filter takes PNG beside BMP; the BMP-only one follows. A dropped ".png" imports as a
// ".bmp" does (the picture's bytes decide how it is read, so a BMP under that name shows the rule).
TEST_F(FileMenuTest, PicturesByNameInTheDialogAndByDrop) {
    const QString sheet = Path("sheet.bmp");
    WriteSheetRows(sheet, 2);
    Form.Answer(ChooseFile(sheet, {QStringLiteral("Bitmaps (*.bmp *.png)"), QStringLiteral("Bitmaps (*.bmp)")}));
    Keys(QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(Form.Tiles().Count(), 20);

    struct TCase {
        const char* Name;
        bool Taken;
    };
    const TCase cases[] = {{"a.png", true},  {"B.PNG", true},      {"c.Png", true}, {"d.BMP", true},
                           {"e.gif", false}, {"f.png.txt", false}, {"png", false}};
    int rows = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(c.Name);
        WriteSheetRows(path, ++rows);
        EXPECT_EQ(Drop(path), c.Taken);
        EXPECT_EQ(Form.Tiles().Count(), c.Taken ? rows * 10 : 20);
        if (c.Taken) Form.mnuUndo->trigger();
    }
    EXPECT_TRUE(Errors.Texts.empty());
}

}  // namespace
