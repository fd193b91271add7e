#pragma once
// The editor window shown and driven by mouse, keys and dialog answers, for the tests of selections,
// undo and the question before a changed set is dropped.
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "drawgrid.h"
#include "fixtures.h"

// Answers the save question with a button, after checking the box says what it must.
TScriptedMainForm::TAnswer AnswerQuestion(QMessageBox::StandardButton button);
TScriptedMainForm::TAnswer ChooseKindOk();

class EditingTest : public ::testing::Test {
public:
    void SetUp() override;

    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
    TDrawGrid& Grid() const { return *Form.grdPreview; }
    int Current() const { return Grid().Col() + Grid().Row() * 10; }
    std::vector<int> Attrs() const;

    // A terrain archive of the given rows (and count, when not -1), tile i with byte attr(i) (default i mod 4),
    // opened without a question: the set must be unchanged.
    QString OpenArchive(const char* name, int rows, const TAttrOf& attr = {}, int count = -1);
    void Import(const QString& sheet);

    // A click on tile n's cell, scrolled into view first, with Shift or Ctrl as given.
    void Click(int n, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A key as the grid gets it, with the focus there; shortcuts go to the menu as they would.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Keys(const QKeySequence& keys);
    void ClickBox(QCheckBox* box);
    // A file dragged onto the grid and dropped there; false when the window refused it on entering.
    // The drop's work has run on return.
    bool Drop(const QString& path);
    // The boxes of the page shown: bit 0 and bit 1.
    QCheckBox* Bit0() const;
    QCheckBox* Bit1() const;
    std::string TileNo() const { return Form.lblTileNo()->text().toStdString(); }

    QTemporaryDir Dir;
    TErrorBoxCapture Errors;
    TScriptedMainForm Form;
};
