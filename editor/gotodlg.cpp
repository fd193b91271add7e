/*
 * Enables OK only while the text names a tile of the set. Each edit runs Check, which hands the
 * text to Problem: an empty answer enables OK, another is shown below the field.
 */
#include "gotodlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "formstyle.h"

TGoToTileDlg::TGoToTileDlg(QWidget* parent, int count) : QDialog(parent), FCount(count) {
    setObjectName(QStringLiteral("GoToTileDlg"));
    setWindowTitle(tr("移至圖片"));
    ApplyFormLook(*this);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(tr("圖片編號 (0 - %1):").arg(count - 1), this);
    layout->addWidget(prompt);
    edtTileNo = new QLineEdit(this);
    edtTileNo->setObjectName(QStringLiteral("edtTileNo"));
    prompt->setBuddy(edtTileNo);
    layout->addWidget(edtTileNo);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    layout->addWidget(lblProblem);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edtTileNo, &QLineEdit::textChanged, this, &TGoToTileDlg::Check);
    // The empty field has sent no textChanged yet, so this call shows the first message and
    // disables OK.
    Check();
}

QString TGoToTileDlg::Problem(const QString& text, int count) {
    const QString number = text.trimmed();
    if (number.isEmpty()) return tr("請輸入圖片編號。");
    // Only ASCII digits pass, so no sign reaches toInt and n needs no lower bound.
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return tr("圖片編號只能有數字 0 到 9。");
    bool ok = false;
    // An overflow clears ok, so a huge number gets the same answer as one past the end: of 40
    // tiles, 39 passes and 40 does not.
    const int n = number.toInt(&ok);
    if (!ok || n >= count) return tr("沒有這張圖片: 最後一張的編號是 %1。").arg(count - 1);
    return {};
}

int TGoToTileDlg::TileNumber() const { return edtTileNo->text().trimmed().toInt(); }

void TGoToTileDlg::Check() {
    const QString problem = Problem(edtTileNo->text(), FCount);
    lblProblem->setText(problem);
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}
