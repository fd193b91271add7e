#pragma once
// The window's questions about the set and its file: for each one its text, its buttons and their
// captions, the default answer and the one Escape gives.
#include <QString>
#include <cstdint>
#include <memory>

class QMessageBox;
class QWidget;

enum class TQuestion {
    // Whether to save the set's changes before it is dropped: Save, Discard or Cancel.
    SaveChanges,
    // Save found its file deleted: Save or Cancel.
    FileDeleted,
    // Save found its file changed by another program: Save (write over it), Open (reload it) or Cancel.
    FileChanged,
    // The archive changed on disk while the window was elsewhere: Open (reload it) or Cancel.
    ReloadChanged,
    // The archive just opened has a short sheet: Ok.
    ShortSheet,
    // The first Save of a set with a short sheet: Save or Cancel.
    SaveShortSheet,
    // The sheet file last imported changed on disk while the window was elsewhere: Open (import it again)
    // or Cancel.
    ReimportChanged,
};

// The question about file, a warning box in parent's face with the application title as caption; its
// answers are the QMessageBox::StandardButton values named above. bytes: the ones a short sheet lacks.
std::unique_ptr<QMessageBox> NewQuestion(TQuestion question, const QString& file, QWidget* parent,
                                         std::uint64_t bytes = 0);
