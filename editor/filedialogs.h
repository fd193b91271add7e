#pragma once
// The main window's file dialogs: open, save and open-picture, each made for one use and remembering
// where its kind was last left.
#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

// The file dialogs ("dlgOpen", "dlgSave", "dlgOpenPicture") are made for each use and freed when
// they close: one kept for the window's lifetime kept its name-completion popup on screen after an
// Enter. Each offers the folder and the name of its own last use.
enum TFileDialogKind { fdOpen, fdSave, fdOpenPicture };

class TFileDialogs {
public:
    // A new dialog of that kind owned by parent, in the folder and with the name of its kind's last use. A
    // save dialog starts at current (the archive's path) when there is one, else in the folder any dialog
    // was last left in.
    std::unique_ptr<QFileDialog> NewFileDialog(TFileDialogKind kind, QWidget* parent,
                                               const QString& current = QString()) const;
    // After a dialog of that kind has closed, accepted or not: remembers where it was left; true with the
    // chosen path when it was accepted.
    bool Remember(TFileDialogKind kind, const QFileDialog& dialog, bool accepted, QString& path);

private:
    // Per file dialog kind: the folder it was left in and the name last chosen in it.
    struct TDialogUse {
        QString Folder, File;
    };
    TDialogUse FDialogUses[3];
    QString FLastFolder;
};
