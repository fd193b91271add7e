#pragma once
// The note an import leaves in the window's status bar: what it changed, without a box to click away.
#include <QCoreApplication>
#include <QString>
#include <functional>

#include "document.h"

class QBoxLayout;
class QLabel;
class QMainWindow;

class TImportNote {
    Q_DECLARE_TR_FUNCTIONS(TImportNote)

public:
    // The note's label goes first into column, in the window's status bar; showBar(true) while there is a
    // note, showBar(false) once it has gone (the window keeps the bar for its counts when the user asked
    // for them).
    TImportNote(QMainWindow& window, QBoxLayout& column, std::function<void(bool note)> showBar);
    void Show(const TImportReport& report);
    void Clear();
    // The note's text: the counts, what the import rules did, the tiles changed, added and removed, and
    // the flags that went with dropped tiles.
    static QString Text(const TImportReport& report);
    QLabel* Label() const { return FLabel; }
    bool Showing() const;

private:
    QMainWindow& FWindow;
    std::function<void(bool)> FShowBar;
    QLabel* FLabel = nullptr;
};
