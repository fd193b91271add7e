#pragma once
// The note an import leaves in the window's status bar: what it changed, without a box to click away.
#include <QCoreApplication>
#include <QString>

#include "document.h"

class QLabel;
class QMainWindow;

class TImportNote {
    Q_DECLARE_TR_FUNCTIONS(TImportNote)

public:
    // The note's label goes into window's status bar, which shows only while there is a note: the client
    // area keeps its size and place, the window grows below it.
    explicit TImportNote(QMainWindow& window);
    void Show(const TImportReport& report);
    void Clear();
    // The note's text: the counts, what the import rules did, the tiles changed, added and removed, and
    // the flags that went with dropped tiles.
    static QString Text(const TImportReport& report);
    QLabel* Label() const { return FLabel; }

private:
    QMainWindow& FWindow;
    QLabel* FLabel = nullptr;
};
