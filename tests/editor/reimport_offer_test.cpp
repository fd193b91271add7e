// The archive's sheet file changed on disk by another program: coming back to the window offers to import
// it again, once per change, and each answer does what it says.
#include <QMessageBox>
#include <gtest/gtest.h>
#include <string>

#include "editing.h"

namespace {

const QString Offer = QStringLiteral("dlgReimportChanged");

// Answers the offer, after checking it names the sheet file, with Re-import or Cancel.
TScriptedMainForm::TAnswer AnswerOffer(const QString& sheet, QMessageBox::StandardButton button) {
    return [=](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.objectName(), Offer);
        EXPECT_TRUE(box.text().contains(sheet)) << box.text().toStdString();
        EXPECT_EQ(box.button(QMessageBox::Open)->text().toStdString(), "重新匯入(&I)");
        return int(button);
    };
}

class ReimportOfferTest : public EditingTest {
public:
    // As the user comes back from another program (see ChangedOnDiskTest).
    void ComeBack() {
        ASSERT_TRUE(Form.isActiveWindow());
        QEvent activation(QEvent::ActivationChange);
        QCoreApplication::sendEvent(&Form, &activation);
        QCoreApplication::processEvents();
    }
};

TEST_F(ReimportOfferTest, OfferedOncePerChangeOfTheSheetFile) {
    const QString archive = OpenArchive("a.TIA", 2);
    const QString sheet = Path("art.bmp");
    WriteSheetRows(sheet, 2);
    Import(sheet);
    Form.mnuSave->trigger();
    Form.Shown.clear();
    ComeBack();
    EXPECT_TRUE(Form.Shown.isEmpty());  // nothing changed yet

    // Another program makes the sheet three rows: Re-import takes them, as one undo step.
    WriteSheetRows(sheet, 3);
    Form.Answer(AnswerOffer(sheet, QMessageBox::Open));
    ComeBack();
    EXPECT_EQ(Form.Shown, QStringList{Offer});
    EXPECT_EQ(Form.Tiles().Count(), 30);
    EXPECT_TRUE(Form.Modified());
    ComeBack();
    EXPECT_EQ(Form.Shown, QStringList{Offer});  // that change was offered

    // A second change, declined: the set stays, and it is not asked about again.
    WriteSheetRows(sheet, 4);
    Form.Answer(AnswerOffer(sheet, QMessageBox::Cancel));
    ComeBack();
    EXPECT_EQ(Form.Shown, (QStringList{Offer, Offer}));
    EXPECT_EQ(Form.Tiles().Count(), 30);
    ComeBack();
    EXPECT_EQ(Form.Shown, (QStringList{Offer, Offer}));

    // Undo takes back the re-import the offer ran.
    Form.mnuUndo->trigger();
    EXPECT_EQ(Form.Tiles().Count(), 20);
    EXPECT_TRUE(Errors.Texts.empty());
}

// The sheet file remembered for an archive is offered after the archive is opened again, in a later run.
TEST_F(ReimportOfferTest, OfferedForTheSheetFileOfAnArchiveOpenedAgain) {
    const QString archive = OpenArchive("a.TIA", 2);
    const QString sheet = Path("art.bmp");
    WriteSheetRows(sheet, 2);
    Import(sheet);
    Form.mnuSave->trigger();
    Form.Answer(ChooseKindOk());
    Form.mnuNew->trigger();
    Form.Answer(ChooseFile(archive));
    Form.mnuOpen->trigger();
    Form.Shown.clear();
    ComeBack();
    EXPECT_TRUE(Form.Shown.isEmpty());
    WriteSheetRows(sheet, 5);
    Form.Answer(AnswerOffer(sheet, QMessageBox::Open));
    ComeBack();
    EXPECT_EQ(Form.Shown, QStringList{Offer});
    EXPECT_EQ(Form.Tiles().Count(), 50);
    EXPECT_TRUE(Errors.Texts.empty());
}

}  // namespace
