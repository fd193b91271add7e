/*
 * Builds the warning box for each question from a constant table, so that wording, buttons and
 * defaults are data and one function serves them all. The question's enum value picks the row; the
 * row's answers first give the set of buttons the box is made with, then the caption of each.
 * Texts stay untranslated in the table and are looked up when a box is built. The box is handed
 * back without being shown.
 */
#include "questions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <cstring>

namespace {
struct TAnswer {
    QMessageBox::StandardButton Button;
    const char* Caption;
};

struct TQuestionText {
    const char* Name;  // the box's object name, by which tests find it
    const char* Text;  // with %1 for the file
    TAnswer Answers[3];
    // Must be one of the buttons in Answers, since the box is made with no others.
    QMessageBox::StandardButton Default;
};

constexpr TAnswer Cancel{QMessageBox::Cancel, QT_TRANSLATE_NOOP("TQuestions", "取消")};
// Fills the unused places in Answers: NoButton is 0 and adds nothing to the button set, and the
// null caption makes the caption loop pass over it.
constexpr TAnswer None{QMessageBox::NoButton, nullptr};

// By TQuestion. Escape always answers Cancel: it never loses anyone's work.
constexpr TQuestionText Questions[] = {
    {"dlgSaveChanges",
     QT_TRANSLATE_NOOP("TQuestions", "要儲存對 %1 所做的變更嗎？"),
     {{QMessageBox::Save, QT_TRANSLATE_NOOP("TQuestions", "儲存(&S)")},
      {QMessageBox::Discard, QT_TRANSLATE_NOOP("TQuestions", "不儲存(&N)")},
      Cancel},
     QMessageBox::Save},
    {"dlgFileDeleted",
     QT_TRANSLATE_NOOP("TQuestions", "檔案 %1 已被刪除。要儲存它嗎？"),
     {{QMessageBox::Save, QT_TRANSLATE_NOOP("TQuestions", "儲存(&S)")}, Cancel, None},
     QMessageBox::Save},
    // Cancel first: neither the other program's work nor the set's is lost by a hasty Enter.
    {"dlgFileChanged",
     QT_TRANSLATE_NOOP("TQuestions", "檔案 %1 已被其他程式修改。要覆寫它、重新載入，還是取消？"),
     {{QMessageBox::Save, QT_TRANSLATE_NOOP("TQuestions", "覆寫(&O)")},
      {QMessageBox::Open, QT_TRANSLATE_NOOP("TQuestions", "重新載入(&R)")},
      Cancel},
     QMessageBox::Cancel},
    {"dlgReloadChanged",
     QT_TRANSLATE_NOOP("TQuestions", "檔案 %1 已被其他程式修改。要重新載入嗎？"),
     {{QMessageBox::Open, QT_TRANSLATE_NOOP("TQuestions", "重新載入(&R)")}, Cancel, None},
     QMessageBox::Open},
    {"dlgShortSheet",
     QT_TRANSLATE_NOOP("TQuestions",
                       "檔案 %1 的圖片少了 %2 個位元組：缺少的像素顯示為黑色，儲存後也會以黑色寫入檔案。"),
     {{QMessageBox::Ok, QT_TRANSLATE_NOOP("TQuestions", "確定")}, None, None},
     QMessageBox::Ok},
    // Cancel first: a hasty Enter does not make the missing pixels black for good.
    {"dlgSaveShortSheet",
     QT_TRANSLATE_NOOP("TQuestions", "檔案 %1 的圖片少了 %2 個位元組，缺少的像素會以黑色寫入檔案。要儲存嗎？"),
     {{QMessageBox::Save, QT_TRANSLATE_NOOP("TQuestions", "儲存(&S)")}, Cancel, None},
     QMessageBox::Cancel},
    {"dlgReimportChanged",
     QT_TRANSLATE_NOOP("TQuestions", "圖檔 %1 已被其他程式修改。要重新匯入嗎？"),
     {{QMessageBox::Open, QT_TRANSLATE_NOOP("TQuestions", "重新匯入(&I)")}, Cancel, None},
     QMessageBox::Open},
};

// The context must be the one the QT_TRANSLATE_NOOP marks carry, or the lookup finds nothing and
// gives back the source text.
QString Translated(const char* text) { return QCoreApplication::translate("TQuestions", text); }
}  // namespace

std::unique_ptr<QMessageBox> NewQuestion(TQuestion question, const QString& file, QWidget* parent,
                                         std::uint64_t bytes) {
    // Nothing checks the index: the rows must stand in the order of TQuestion's values, so a new
    // question goes in the same place in both.
    const TQuestionText& look = Questions[int(question)];
    QMessageBox::StandardButtons buttons;
    for (const TAnswer& answer : look.Answers) buttons |= answer.Button;
    // Both values go in with one arg call, so a file named "a%2" keeps its name; a second, chained
    // call would put the byte count into it.
    const QString text = std::strstr(look.Text, "%2") ? Translated(look.Text).arg(file, QString::number(bytes))
                                                      : Translated(look.Text).arg(file);
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                                             text, buttons, parent);
    box->setObjectName(QLatin1String(look.Name));
    if (parent) box->setFont(parent->font());
    // The buttons exist only once the constructor has made them from the set, so they get their
    // captions here.
    for (const TAnswer& answer : look.Answers)
        if (answer.Caption) box->button(answer.Button)->setText(Translated(answer.Caption));
    box->setDefaultButton(look.Default);
    // A question without Cancel falls back to its default: for ShortSheet, Escape gives Ok.
    box->setEscapeButton(buttons & QMessageBox::Cancel ? QMessageBox::Cancel : look.Default);
    return box;
}
