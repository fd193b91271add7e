// The open archive written, replaced or deleted by another program before Save: the question, each of its
// answers, the offer to reload when the window is active again, and no question when nothing touched it.
#include <QAction>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sys/stat.h>

#include "editing.h"
#include "paths.h"

namespace {

const QString Changed = QStringLiteral("dlgFileChanged");
const QString Deleted = QStringLiteral("dlgFileDeleted");
const QString Offer = QStringLiteral("dlgReloadChanged");
const QString Question = QStringLiteral("dlgSaveChanges");

// Answers the box named name, whose buttons must read captions (in any order), with the button pressed.
TScriptedMainForm::TAnswer Press(const QString& name, std::vector<std::string> captions, const std::string& pressed,
                                 const char* says) {
    return [=](QDialog& dialog) mutable {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.objectName(), name);
        EXPECT_EQ(box.windowTitle().toStdString(), ApplicationTitle);
        EXPECT_NE(box.text().toStdString().find(says), std::string::npos) << box.text().toStdString();
        std::vector<std::string> shown;
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box.buttons()) {
            shown.push_back(button->text().toStdString());
            if (button->text().toStdString() == pressed) chosen = button;
        }
        std::sort(shown.begin(), shown.end());
        std::sort(captions.begin(), captions.end());
        EXPECT_EQ(shown, captions);
        EXPECT_NE(chosen, nullptr) << pressed;
        return chosen ? int(box.standardButton(chosen)) : int(QMessageBox::NoButton);
    };
}

const char* const Overwrite = "覆寫(&O)";
const char* const Reload = "重新載入(&R)";
const char* const Save = "儲存(&S)";
const char* const Cancel = "取消";

TScriptedMainForm::TAnswer AnswerChanged(const char* pressed) {
    return Press(Changed, {Overwrite, Reload, Cancel}, pressed, "已被其他程式修改");
}
TScriptedMainForm::TAnswer AnswerDeleted(const char* pressed) {
    return Press(Deleted, {Save, Cancel}, pressed, "已被刪除");
}
TScriptedMainForm::TAnswer AnswerOffer(const char* pressed) {
    return Press(Offer, {Reload, Cancel}, pressed, "已被其他程式修改");
}

struct stat StatOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

void SetModified(const QString& path, const timespec& when) {
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The archive as the other program leaves it: tile 7 marked as a target, and with shorter one tile less.
std::vector<unsigned char> Theirs(const QString& path, bool shorter = false) {
    TTerrTiles tiles;
    tiles.LoadFromFile(FilePath(path));
    tiles.SetAttr(7, 2);
    if (shorter) tiles.SetCount(tiles.Count() - 1);
    const QString made = path + QStringLiteral(".theirs");
    tiles.SaveToFile(FilePath(made));
    std::vector<unsigned char> bytes = ReadBytes(made);
    QFile::remove(made);
    return bytes;
}

// Into the same inode, as a program that opens the file for writing does.
void WriteInPlace(const QString& path, const std::vector<unsigned char>& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())), qint64(bytes.size()));
}

// Until a file changed now gets another change time than path has: the kernel's clock for it may tick
// more coarsely than the nanoseconds it reports.
void WaitForTheChangeClock(const QString& path) {
    const timespec then = StatOf(path).st_ctim;
    const QString probe = path + QStringLiteral(".clock");
    for (;;) {
        WriteBytes(probe, {1});
        const timespec now = StatOf(probe).st_ctim;
        if (now.tv_sec != then.tv_sec || now.tv_nsec != then.tv_nsec) break;
    }
    QFile::remove(probe);
}

// A second program between Open and Save, and what of the file each way leaves as it was.
struct TWriter {
    const char* Name;
    std::function<void(const QString& path)> Write;
};

void PrintTo(const TWriter& w, std::ostream* out) { *out << w.Name; }

const TWriter Writers[] = {
    {"TiaFlags",
     [](const QString& path) {
         EXPECT_EQ(
             QProcess::execute(QStringLiteral(TIA_PROGRAM),
                               {QStringLiteral("flags"), path, QStringLiteral("--set"), QStringLiteral("7:target")}),
             0);
     }},
    // What tia does in-process: the tile core writes beside the file and renames over it.
    {"SaveToFileBeside",
     [](const QString& path) {
         TTerrTiles tiles;
         tiles.LoadFromFile(FilePath(path));
         tiles.SetAttr(7, 2);
         tiles.SaveToFile(FilePath(path));
     }},
    // Same inode and size: only the time tells, set apart explicitly (earlier, not later) so the clock's
    // granularity cannot hide it.
    {"InPlaceSameSize",
     [](const QString& path) {
         const timespec before = StatOf(path).st_mtim;
         WriteInPlace(path, Theirs(path));
         SetModified(path, {before.tv_sec - 100, before.tv_nsec});
     }},
    // Same inode and time: only the size tells.
    {"InPlaceSameTime",
     [](const QString& path) {
         const timespec before = StatOf(path).st_mtim;
         WriteInPlace(path, Theirs(path, true));
         SetModified(path, before);
     }},
    // Same inode, size and time, as a careful writer leaves it: only the change time tells, which no
    // program can set back.
    {"InPlaceTimeSetBack",
     [](const QString& path) {
         const timespec before = StatOf(path).st_mtim;
         WaitForTheChangeClock(path);
         WriteInPlace(path, Theirs(path));
         SetModified(path, before);
     }},
    // Same size and time, another file renamed over ours: only the inode tells.
    {"RenamedOver",
     [](const QString& path) {
         const timespec before = StatOf(path).st_mtim;
         const QString beside = path + QStringLiteral(".new");
         WriteBytes(beside, Theirs(path));
         SetModified(beside, before);
         ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
     }},
};

class ChangedOnDiskTest : public EditingTest {
public:
    // The archive opened, then tile 5 ticked by the user and written back: the set's own change.
    void OpenAndChange() {
        Archive = OpenArchive("a.TIA", 3, [](int) { return std::uint8_t(0); });
        Click(5);
        ClickBox(Bit0());
        Click(6);
        ASSERT_TRUE(Form.Modified());
        Form.Shown.clear();
    }
    std::vector<int> SavedAttrs() const {
        TTerrTiles tiles;
        tiles.LoadFromFile(FilePath(Archive));
        std::vector<int> attrs;
        for (int i = 0; i < tiles.Count(); ++i) attrs.push_back(tiles.GetAttr(i));
        return attrs;
    }
    // The set as the user left it: tile 5 passable, 30 tiles.
    static std::vector<int> Ours() {
        std::vector<int> attrs(30, 0);
        attrs[5] = 1;
        return attrs;
    }
    // The window becomes the active one again, as when the user comes back from another program; the
    // offer's turn has come on return.
    void ComeBack() {
        ASSERT_TRUE(Form.isActiveWindow());
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(&Form, &activation);
        QCoreApplication::processEvents();
    }

    QString Archive;
};

class SecondWriterTest : public ChangedOnDiskTest, public ::testing::WithParamInterface<TWriter> {};

TEST_P(SecondWriterTest, OverwriteWritesOurSet) {
    OpenAndChange();
    GetParam().Write(Archive);
    Form.Answer(AnswerChanged(Overwrite));
    Form.mnuSave->trigger();
    EXPECT_EQ(Form.Shown, QStringList{Changed});
    EXPECT_EQ(SavedAttrs(), Ours());
    EXPECT_FALSE(Form.Modified());
    EXPECT_TRUE(Errors.Texts.empty());
    // What was written is known now: the next Save asks nothing.
    Click(8);
    ClickBox(Bit0());
    Form.mnuSave->trigger();
    EXPECT_EQ(Form.Shown, QStringList{Changed});
    EXPECT_EQ(SavedAttrs()[8], 1);
}

// Reload is the answer: the set's own change goes without another question, and the other program's
// bytes are what the window shows.
TEST_P(SecondWriterTest, ReloadShowsTheOtherWritersArchive) {
    OpenAndChange();
    GetParam().Write(Archive);
    const std::vector<unsigned char> theirs = ReadBytes(Archive);
    const std::vector<int> theirAttrs = SavedAttrs();
    ASSERT_EQ(theirAttrs[7], 2);
    Form.Answer(AnswerChanged(Reload));
    Form.mnuSave->trigger();
    EXPECT_EQ(Form.Shown, QStringList{Changed});
    EXPECT_EQ(Attrs(), theirAttrs);
    EXPECT_FALSE(Form.Modified());
    EXPECT_EQ(Form.FileName(), Archive);
    EXPECT_EQ(ReadBytes(Archive), theirs);
    EXPECT_TRUE(Errors.Texts.empty());
    // Reloaded is as good as opened: a Save now writes without asking.
    Click(8);
    ClickBox(Bit0());
    Form.mnuSave->trigger();
    EXPECT_EQ(Form.Shown, QStringList{Changed});
    EXPECT_EQ(SavedAttrs()[8], 1);
    EXPECT_EQ(SavedAttrs()[7], 2);
}

TEST_P(SecondWriterTest, CancelLeavesTheOtherWritersFile) {
    OpenAndChange();
    GetParam().Write(Archive);
    const std::vector<unsigned char> theirs = ReadBytes(Archive);
    Form.Answer(AnswerChanged(Cancel));
    Form.mnuSave->trigger();
    EXPECT_EQ(ReadBytes(Archive), theirs);
    EXPECT_TRUE(Form.Modified());
    EXPECT_EQ(Form.Tiles().GetAttr(5), 1);
    EXPECT_EQ(Form.Tiles().GetAttr(7), 0);
    // Still changed on disk: the next Save asks again.
    Form.Shown.clear();
    Form.Answer(AnswerChanged(Cancel));
    Form.mnuSave->trigger();
    EXPECT_EQ(Form.Shown, QStringList{Changed});
    EXPECT_EQ(ReadBytes(Archive), theirs);
}

// Save of the question before another command (Open, New, close) saves as Save does: a Reload there
// reloads and stops the command, which would drop the set just reloaded.
TEST_P(SecondWriterTest, ReloadAtTheSaveQuestionsSaveStopsTheCommand) {
    OpenAndChange();
    GetParam().Write(Archive);
    const std::vector<unsigned char> theirs = ReadBytes(Archive);
    Form.Answer(AnswerQuestion(QMessageBox::Save));
    Form.Answer(AnswerChanged(Reload));
    Form.mnuNew->trigger();
    EXPECT_EQ(Form.Shown, (QStringList{Question, Changed}));
    EXPECT_EQ(Form.FileName(), Archive);
    EXPECT_EQ(Form.Tiles().GetAttr(7), 2);
    EXPECT_FALSE(Form.Modified());
    EXPECT_EQ(ReadBytes(Archive), theirs);
}

// Save As onto the open file's own path checks as Save does.
TEST_P(SecondWriterTest, SaveAsToTheSamePathAsks) {
    OpenAndChange();
    GetParam().Write(Archive);
    const std::vector<unsigned char> theirs = ReadBytes(Archive);
    Form.Answer(ChooseFile(Archive));
    Form.Answer(AnswerChanged(Cancel));
    Form.mnuSaveAs->trigger();
    EXPECT_EQ(Form.Shown, (QStringList{QStringLiteral("dlgSave"), Changed}));
    EXPECT_EQ(ReadBytes(Archive), theirs);
}

INSTANTIATE_TEST_SUITE_P(Editor, SecondWriterTest, ::testing::ValuesIn(Writers),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ChangedOnDiskTest, DeletedFileIsSavedOnlyWhenAsked) {
    OpenAndChange();
    ASSERT_TRUE(QFile::remove(Archive));
    Form.Answer(AnswerDeleted(Cancel));
    Form.mnuSave->trigger();
    EXPECT_FALSE(QFile::exists(Archive));
    EXPECT_TRUE(Form.Modified());
    Form.Answer(AnswerDeleted(Save));
    Form.mnuSave->trigger();
    EXPECT_EQ(Form.Shown, (QStringList{Deleted, Deleted}));
    EXPECT_EQ(SavedAttrs(), Ours());
    EXPECT_FALSE(Form.Modified());
    EXPECT_TRUE(Errors.Texts.empty());
}

// A set without changes of its own puts a deleted file back as it was: no one's work is at stake.
TEST_F(ChangedOnDiskTest, UnchangedSetPutsADeletedFileBackWithoutAsking) {
    Archive = OpenArchive("a.TIA", 3, [](int) { return std::uint8_t(0); });
    const std::vector<unsigned char> opened = ReadBytes(Archive);
    Form.Shown.clear();
    ASSERT_TRUE(QFile::remove(Archive));
    Form.mnuSave->trigger();
    EXPECT_TRUE(Form.Shown.isEmpty());
    EXPECT_EQ(ReadBytes(Archive), opened);
    EXPECT_TRUE(Errors.Texts.empty());
}

// Nothing touched the file: Save writes as always, again and again, also after Save As elsewhere and
// after the window was left and come back to.
TEST_F(ChangedOnDiskTest, NoQuestionWhenNothingTouchedTheFile) {
    OpenAndChange();
    Form.mnuSave->trigger();
    EXPECT_EQ(SavedAttrs(), Ours());
    ComeBack();
    Click(8);
    ClickBox(Bit0());
    Form.mnuSave->trigger();
    EXPECT_EQ(SavedAttrs()[8], 1);
    const QString other = Path("b.TIA");
    Form.Answer(ChooseFile(other));
    Form.mnuSaveAs->trigger();
    EXPECT_EQ(Form.FileName(), other);
    Click(9);
    ClickBox(Bit0());
    ComeBack();
    Form.mnuSave->trigger();
    TTerrTiles saved;
    saved.LoadFromFile(FilePath(other));
    EXPECT_EQ(saved.GetAttr(9), 1);
    EXPECT_EQ(Form.Shown, QStringList{QStringLiteral("dlgSave")});
    EXPECT_TRUE(Errors.Texts.empty());
}

// Back in the window after another program changed the file: one offer per change, and Reload shows
// the other program's archive.
TEST_F(ChangedOnDiskTest, ReloadIsOfferedOncePerChange) {
    Archive = OpenArchive("a.TIA", 3, [](int) { return std::uint8_t(0); });
    Form.Shown.clear();
    ComeBack();
    EXPECT_TRUE(Form.Shown.isEmpty());

    Writers[1].Write(Archive);
    Form.Answer(AnswerOffer(Cancel));
    ComeBack();
    EXPECT_EQ(Form.Shown, QStringList{Offer});
    EXPECT_EQ(Form.Tiles().GetAttr(7), 0);
    ComeBack();
    EXPECT_EQ(Form.Shown, QStringList{Offer});

    // A second change is a new one. The set has none of its own, so Reload asks nothing more. Two
    // replacements within one tick of the file system's clock may reuse the inode and leave the size, so
    // this one's time is set apart.
    ASSERT_EQ(QProcess::execute(QStringLiteral(TIA_PROGRAM),
                                {QStringLiteral("flags"), Archive, QStringLiteral("--set"), QStringLiteral("8:pass")}),
              0);
    SetModified(Archive, {StatOf(Archive).st_mtim.tv_sec + 100, 0});
    Form.Answer(AnswerOffer(Reload));
    ComeBack();
    EXPECT_EQ(Form.Shown, (QStringList{Offer, Offer}));
    EXPECT_EQ(Form.Tiles().GetAttr(7), 2);
    EXPECT_EQ(Form.Tiles().GetAttr(8), 1);
    EXPECT_FALSE(Form.Modified());
    ComeBack();
    EXPECT_EQ(Form.Shown, (QStringList{Offer, Offer}));
    EXPECT_TRUE(Errors.Texts.empty());
}

// Each answer to the offer and to the question about the set's own changes does one thing: Cancel at either
// keeps the set and the file, Discard reloads, and Save writes the set over the change the user was just
// told of, with no other question.
TEST_F(ChangedOnDiskTest, OfferedReloadOfAChangedSetDoesWhatEachAnswerSays) {
    struct TPath {
        const char* Name;
        std::vector<TScriptedMainForm::TAnswer> Answers;
        QStringList Shown;
        bool Modified;  // after: the set's own change kept, unsaved
        bool FileIsOurs, SetIsTheirs;
    };
    const TPath paths[] = {
        {"cancel the offer", {AnswerOffer(Cancel)}, {Offer}, true, false, false},
        {"reload, cancel", {AnswerOffer(Reload), AnswerQuestion(QMessageBox::Cancel)}, {Offer, Question}, true, false,
         false},
        {"reload, discard", {AnswerOffer(Reload), AnswerQuestion(QMessageBox::Discard)}, {Offer, Question}, false,
         false, true},
        {"reload, save", {AnswerOffer(Reload), AnswerQuestion(QMessageBox::Save)}, {Offer, Question}, false, true,
         false},
    };
    for (const TPath& path : paths) {
        SCOPED_TRACE(path.Name);
        OpenAndChange();
        Writers[1].Write(Archive);
        const std::vector<unsigned char> theirs = ReadBytes(Archive);
        for (const auto& answer : path.Answers) Form.Answer(answer);
        ComeBack();
        EXPECT_EQ(Form.Shown, path.Shown);
        EXPECT_EQ(Form.Modified(), path.Modified);
        EXPECT_EQ(Form.Tiles().GetAttr(5), path.SetIsTheirs ? 0 : 1);
        EXPECT_EQ(Form.Tiles().GetAttr(7), path.SetIsTheirs ? 2 : 0);
        if (path.FileIsOurs)
            EXPECT_EQ(SavedAttrs(), Ours());
        else
            EXPECT_EQ(ReadBytes(Archive), theirs);
        EXPECT_TRUE(Errors.Texts.empty());
        // Unchanged for the next round's Open, which then asks nothing.
        if (Form.Modified()) Form.Answer(AnswerQuestion(QMessageBox::Discard));
        Form.Answer(ChooseKindOk());
        Form.mnuNew->trigger();
    }
}

}  // namespace
