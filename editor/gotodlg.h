#pragma once
// The Go to tile dialog: asks for a tile number and says in itself why a text is not one.
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class TGoToTileDlg : public QDialog {
    Q_OBJECT
public:
    // For a set of count tiles (at least one).
    TGoToTileDlg(QWidget* parent, int count);

    QLineEdit* edtTileNo = nullptr;
    QLabel* lblProblem = nullptr;
    QDialogButtonBox* Buttons = nullptr;

    // The number typed, valid once OK is enabled.
    int TileNumber() const;
    // Why text names no tile of a set of count tiles; empty when it does.
    static QString Problem(const QString& text, int count);

private:
    void Check();
    int FCount;
};
