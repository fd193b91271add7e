/*
 * Turns an import's report into one line of text and shows it in a label at the head of the status
 * bar's column. Show and Clear also call showBar, so the window can open the bar for a note and
 * decide whether to keep it afterwards.
 */
#include "importnote.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QStringList>

#include "language.h"

TImportNote::TImportNote(QMainWindow& window, QBoxLayout& column, std::function<void(bool)> showBar)
    : FWindow(window), FShowBar(std::move(showBar)) {
    window.statusBar()->setSizeGripEnabled(false);
    FLabel = new QLabel(column.parentWidget());
    FLabel->setObjectName(QStringLiteral("lblImportNote"));
    FLabel->setAccessibleName(tr("匯入結果"));
    FLabel->hide();
    column.insertWidget(0, FLabel);
}

// Goes by the text, not by visibility, which would be false whenever the window itself is hidden.
bool TImportNote::Showing() const { return !FLabel->text().isEmpty(); }

QString TImportNote::Text(const TImportReport& report) {
    QStringList parts;
    parts << tr("匯入圖檔：%1 → %2 張圖片").arg(report.CountBefore).arg(report.CountAfter);
    const TPhraseForm translated = [](const TReportPhrase& phrase) {
        return CoreText("ImportReport", phrase.Caption).toStdString();
    };
    for (const TReportLine& line : report.Findings) parts << QString::fromStdString(LineText(line, translated));
    // An import into an empty set has nothing to compare with, so this part is left out.
    if (report.CountBefore > 0)
        parts << tr("變更 %1 張、新增 %2 張、移除 %3 張").arg(report.Changed).arg(report.Added).arg(report.Removed);
    // The count is passed to tr itself, which fills in %n and lets a translation choose its plural
    // form.
    if (report.FlaggedDropped > 0)
        parts << tr("移除的圖片中有 %n 張帶有屬性，可用「復原」取回", nullptr, report.FlaggedDropped);
    return parts.join(tr("；"));
}

void TImportNote::Show(const TImportReport& report) {
    const QString text = Text(report);
    // A note longer than the window is wide takes more lines rather than running past its edge; a short
    // one keeps the bar one line high.
    FLabel->setWordWrap(FLabel->fontMetrics().horizontalAdvance(text) >
                        FWindow.width() - 2 * FLabel->fontMetrics().height());
    FLabel->setText(text);
    FLabel->show();
    FLabel->setToolTip(text);
    FLabel->setAccessibleDescription(text);
    FShowBar(true);
}

void TImportNote::Clear() {
    FLabel->clear();
    FLabel->hide();
    FLabel->setWordWrap(false);
    FLabel->setToolTip(QString());
    FLabel->setAccessibleDescription(QString());
    // The label is emptied before this call, so a callback that asks Showing gets false.
    FShowBar(false);
}
