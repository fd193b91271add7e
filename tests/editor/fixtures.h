#pragma once
// Archives and BMP sheets made through the core, and a main window whose dialogs a test answers.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "mainform.h"

// Colour of tile i in the sheets below, so a test can tell tiles apart.
TColor TileColor(int index);

// A 24-bit BMP of width x height pixels, each 32 x 32 block in TileColor of its tile number.
void WriteSheet(const QString& path, int width, int height);
// A BMP of whole tile rows, 320 wide.
void WriteSheetRows(const QString& path, int rows);

// An archive of TileClass with a sheet of the given rows and, unless count is -1, that count written
// over the one the import gave (the writer checks nothing, so a count too large makes a damaged file).
// Tile i gets the attribute byte attr(i), by default i mod 4.
using TAttrOf = std::function<std::uint8_t(int index)>;
template <class TileClass>
void WriteArchive(const QString& path, int rows, int count = -1, const TAttrOf& attr = {});

std::vector<unsigned char> ReadBytes(const QString& path);
void WriteBytes(const QString& path, const std::vector<unsigned char>& bytes);

// Loads path as an archive of TileClass; its count, or the message it failed with.
template <class TileClass>
std::string LoadResult(const QString& path);

// The main window with its modal dialogs answered by the test, one scripted answer per dialog.
class TScriptedMainForm : public TMainForm {
public:
    using TAnswer = std::function<int(QDialog&)>;
    ~TScriptedMainForm() override;

    void Answer(TAnswer answer) { FAnswers.push_back(std::move(answer)); }
    // Object names of the dialogs shown so far, in order.
    QStringList Shown;

protected:
    int ExecuteModal(QDialog& dialog) override;

private:
    std::deque<TAnswer> FAnswers;
};

// Answers a file dialog with a path, after checking its name filters when expected is given.
TScriptedMainForm::TAnswer ChooseFile(const QString& path, const QStringList& expectedFilters = {});
TScriptedMainForm::TAnswer CancelDialog();

// Collects what the error box would show.
class TErrorBoxCapture {
public:
    TErrorBoxCapture();
    ~TErrorBoxCapture();
    TErrorBoxCapture(const TErrorBoxCapture&) = delete;
    TErrorBoxCapture& operator=(const TErrorBoxCapture&) = delete;

    std::vector<std::string> Texts;
    // Runs when the box would show, to look at the window at that moment.
    std::function<void()> OnShow;
};
