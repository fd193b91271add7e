/*
 * Builds a fixed-size dialog in which a radio column picks a kind and two buttons end the modal
 * loop through done(). The caller checks the result for mrOk and then reads the choice from the
 * radio group, which outlives the loop as a child of the dialog.
 */
#include "kinddlg.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "forms.h"
#include "formstyle.h"
#include "kinds.h"
#include "language.h"

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), FButtons(new QButtonGroup(this)) {
    // The items share the space below the caption evenly, as a column.
    auto* column = new QVBoxLayout(this);
    for (int i = 0; i < int(items.size()); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        column->addWidget(button);
        // The list position is the button's id, which lets checkedId() serve directly as the item
        // index.
        FButtons->addButton(button, i);
    }
}

int TRadioGroup::ItemIndex() const { return FButtons->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    // An index with no button, such as -1, yields null and leaves the present choice as it is.
    if (QAbstractButton* button = FButtons->button(index)) button->setChecked(true);
}

TTileKindDlg::TTileKindDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TileKindDlg"));
    setWindowTitle(tr("請選擇檔案種類..."));
    ApplyFormLook(*this);
    setFixedSize(284, 153);

    Button1 = new QPushButton(tr("確定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(64, 122, 100, 24);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrOk); });

    Button2 = new QPushButton(tr("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(173, 122, 100, 24);
    connect(Button2, &QPushButton::clicked, this, [this] { done(mrCancel); });

    // The kinds by the names the window's kind label gives them in every language but the designed one.
    rgpTileKind = new TRadioGroup(
        tr("種類"), {CoreText("TileKinds", TerrainKind.Choice), CoreText("TileKinds", ItemsKind.Choice)}, this);
    rgpTileKind->setObjectName(QStringLiteral("rgpTileKind"));
    rgpTileKind->setGeometry(8, 8, 265, 105);
    // With the first item chosen from the start and the group exclusive, ItemIndex() gives 0 or 1
    // here, not -1.
    rgpTileKind->SetItemIndex(0);
}

// The base class would end with QDialog::Rejected, which is 0, whereas mrCancel is 2.
void TTileKindDlg::reject() { done(mrCancel); }

void TTileKindDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(*this);
}
