#include <QApplication>
#include <QMessageBox>
#include <QVBoxLayout>

#include "drawgrid.h"
#include "importnote.h"
#include "mainform.h"
#include "questions.h"

// The window's import commands beyond Import itself: importing the sheet file again, by the menu or when
// another program changed it, and the note each import leaves.

void TMainForm::mnuReimportClick(QObject*) { FDocument->Reimport(); }

// Like the reload offer: once per change, never while a dialog of ours is up.
void TMainForm::OfferReimport() {
    if (!isActiveWindow() || QApplication::activeModalWidget()) return;
    if (!FDocument->TakeReimportOffer()) return;
    if (ShowModal(*NewQuestion(TQuestion::ReimportChanged, FDocument->SheetFile(), this)) == QMessageBox::Open)
        FDocument->Reimport();
}

void TMainForm::FollowImports() {
    FNote = std::make_unique<TImportNote>(*this, *FStatusColumn,
                                          [this](bool note) { ShowStatusBar(note || mnuShowStatusBar->isChecked()); });
    connect(FDocument.get(), &TDocument::MarksChanged, this, [this] {
        FNote->Clear();
        grdPreview->InvalidateGrid();
    });
    connect(FDocument.get(), &TDocument::Imported, this, [this](const TImportReport& report) { FNote->Show(report); });
}
