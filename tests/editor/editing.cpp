/*
 * Drives the real main window for the editing tests. Dialog answers are queued on the form before
 * the action that opens the dialog, since the modal call takes its answer while the action runs.
 * Mouse and key helpers send events to the grid or its viewport, so selection and shortcuts take
 * the same path as a user's input. SetUp must have made the window active first, or focus and keys
 * would not reach it.
 */
#include "editing.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "kinddlg.h"

TScriptedMainForm::TAnswer AnswerQuestion(QMessageBox::StandardButton button) {
    return [button](QDialog& dialog) {
        // The cast to a reference throws std::bad_cast when another dialog comes up.
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.windowTitle().toStdString(), ApplicationTitle);
        EXPECT_EQ(box.button(QMessageBox::Save)->text().toStdString(), "儲存(&S)");
        EXPECT_EQ(box.button(QMessageBox::Discard)->text().toStdString(), "不儲存(&N)");
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "取消");
        return int(button);
    };
}

TScriptedMainForm::TAnswer ChooseKindOk() {
    return [](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TTileKindDlg*>(&dialog), nullptr);
        return mrOk;
    };
}

void EditingTest::SetUp() {
    Form.show();
    Form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
}

std::vector<int> EditingTest::Attrs() const {
    std::vector<int> attrs;
    for (int i = 0; i < Form.Tiles().Count(); ++i) attrs.push_back(Form.Tiles().GetAttr(i));
    return attrs;
}

QString EditingTest::OpenArchive(const char* name, int rows, const TAttrOf& attr, int count) {
    const QString path = Path(name);
    WriteArchive<TTerrTiles>(path, rows, count, attr);
    // On a changed set the save question would come first and take the answer meant for the file
    // dialog.
    EXPECT_FALSE(Form.Modified());
    Form.Answer(ChooseFile(path));
    Form.mnuOpen->trigger();
    EXPECT_TRUE(Errors.Texts.empty());
    return path;
}

void EditingTest::Import(const QString& sheet) {
    Form.Answer(ChooseFile(sheet));
    Form.mnuImport->trigger();
}

void EditingTest::Click(int n, Qt::KeyboardModifiers modifiers) {
    const int row = n / 10;
    QScrollBar* bar = Grid().verticalScrollBar();
    // Counts three rows from the top one as visible. With row 1 on top, tile 47 in row 4 is
    // outside rows 1 to 3, so the view scrolls.
    if (row < bar->value() || row >= bar->value() + 3) bar->setValue(row);
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, modifiers, Grid().CellRect(n % 10, row).center());
}

void EditingTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    Grid().setFocus();
    QTest::keyClick(&Grid(), key, modifiers);
}

void EditingTest::Keys(const QKeySequence& keys) {
    Grid().setFocus();
    QTest::keySequence(&Grid(), keys);
}

void EditingTest::ClickBox(QCheckBox* box) {
    ASSERT_TRUE(box->isVisible()) << box->objectName().toStdString();
    // Seven pixels from the left edge hits the square itself, not the caption.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2));
}

bool EditingTest::Drop(const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = Grid().rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &enter);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid(), &event);
    QCoreApplication::processEvents();  // the drop's work runs once the drop is over
    // Both events are sent either way; the result tells only whether the entering drag was
    // accepted.
    return enter.isAccepted();
}

// Page 0 holds the terrain boxes, the other page the item boxes.
QCheckBox* EditingTest::Bit0() const {
    return Form.nbkTileAttr()->currentIndex() == 0 ? Form.cbxCanPass() : Form.cbxCanMove();
}

QCheckBox* EditingTest::Bit1() const { return Form.nbkTileAttr()->currentIndex() == 0 ? Form.cbxTarget() : Form.cbxSource(); }
