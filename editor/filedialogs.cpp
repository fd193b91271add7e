#include "filedialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "formstyle.h"
#include "picturedlg.h"

namespace {
const char* const ArchiveFilter = QT_TRANSLATE_NOOP("TFileDialogs", "Tile Archives (*.TIA)|*.TIA");
// PNG beside BMP first; the BMP-only entry stays for those who want just that.
const char* const PictureFilter =
    QT_TRANSLATE_NOOP("TFileDialogs", "Bitmaps (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp");

// "Tile Archives (*.TIA)|*.TIA", in the language in use, as the name filters of a file dialog: one per
// description and pattern pair, the patterns in the parentheses where the dialog looks for them, separated by
// spaces as it wants them ("Bitmaps (*.bmp;*.png)" becomes "Bitmaps (*.bmp *.png)").
QStringList NameFilters(const char* filter) {
    QStringList result;
    const QStringList parts = QCoreApplication::translate("TFileDialogs", filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
        QString description = parts[i];
        const QString listed = QStringLiteral(" (%1)").arg(parts[i + 1]);
        if (description.endsWith(listed)) description.chop(listed.size());
        result << description + QStringLiteral(" (%1)").arg(patterns);
    }
    return result;
}

// Our own dialogs, not the desktop's, in the forms' face for the language, and names matching their filter
// in any case of letters, as they do on the platform the archives come from.
void PrepareFileDialog(QFileDialog& dialog, const char* name) {
    dialog.setObjectName(QLatin1String(name));
    dialog.setFont(FormFont());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

}  // namespace

std::unique_ptr<QFileDialog> TFileDialogs::NewFileDialog(TFileDialogKind kind, QWidget* parent,
                                                         const QString& current) const {
    std::unique_ptr<QFileDialog> dialog;
    switch (kind) {
        case fdOpen:
            dialog = std::make_unique<QFileDialog>(parent);
            PrepareFileDialog(*dialog, "dlgOpen");
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
            dialog->setNameFilters(NameFilters(ArchiveFilter));
            break;
        case fdSave:
            // The open dialog's filter, as the save dialog takes it on each use.
            dialog = std::make_unique<QFileDialog>(parent);
            PrepareFileDialog(*dialog, "dlgSave");
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setDefaultSuffix(QStringLiteral("TIA"));
            dialog->setNameFilters(NameFilters(ArchiveFilter));
            break;
        case fdOpenPicture:
            // Default settings: a typed name that does not exist goes on to the import, which says so.
            dialog = std::make_unique<TOpenPictureDialog>(parent);
            PrepareFileDialog(*dialog, "dlgOpenPicture");
            dialog->setNameFilters(NameFilters(PictureFilter));
            break;
    }
    const TDialogUse& last = FDialogUses[kind];
    if (kind == fdSave && !current.isEmpty()) {
        const QFileInfo archive(current);
        dialog->setDirectory(archive.absolutePath());
        dialog->selectFile(archive.fileName());
        return dialog;
    }
    const QString folder = kind == fdSave && !FLastFolder.isEmpty() ? FLastFolder : last.Folder;
    if (!folder.isEmpty()) dialog->setDirectory(folder);
    if (!last.File.isEmpty()) dialog->selectFile(last.File);
    return dialog;
}

bool TFileDialogs::Remember(TFileDialogKind kind, const QFileDialog& dialog, bool accepted, QString& path) {
    TDialogUse& last = FDialogUses[kind];
    if (!accepted) {
        last.Folder = FLastFolder = dialog.directory().absolutePath();
        return false;
    }
    path = dialog.selectedFiles().first();
    // The chosen file's folder, not the one the dialog showed: a whole path typed into the name field
    // leaves the dialog in the folder it started in.
    const QFileInfo chosen(path);
    last.Folder = FLastFolder = chosen.absolutePath();
    last.File = chosen.fileName();
    return true;
}
