#pragma once
// The dialog New shows to choose the kind of the new tile set.
#include <QDialog>
#include <QGroupBox>

class QButtonGroup;
class QPushButton;

// A framed column of radio buttons, one of them chosen.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

    // The chosen item, -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int index);

private:
    QButtonGroup* FButtons;
};

class TTileKindDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTileKindDlg(QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    // 0 terrain, 1 items.
    TRadioGroup* rgpTileKind = nullptr;

    // Escape and the close box answer as the Cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};
