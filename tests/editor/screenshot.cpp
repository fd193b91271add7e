// Shows the editor window with an archive opened through its own Open command, or one of its dialogs,
// for a screenshot under a virtual display (screenshot.sh). Quits by itself after a few seconds.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "about.h"
#include "drawgrid.h"
#include "fixtures.h"
#include "picturedlg.h"

namespace {
// Answers the Open dialog with the archive, as a user would pick it.
class TShotForm : public TMainForm {
public:
    explicit TShotForm(QString archive) : FArchive(std::move(archive)) {}

protected:
    int ExecuteModal(QDialog& dialog) override {
        dynamic_cast<QFileDialog&>(dialog).selectFile(FArchive);
        return QDialog::Accepted;
    }

private:
    QString FArchive;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIconImage())));
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window");

    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("LEVEL1.TIA"));
    WriteArchive<TTerrTiles>(archive, 3, 27);
    WriteSheetRows(dir.filePath(QStringLiteral("Tiles.BMP")), 4);

    TShotForm form(archive);
    form.mnuOpen->trigger();
    form.show();
    if (what == QStringLiteral("window")) {
        // Tile 12 selected, with a flag the user has just ticked.
        if (!QTest::qWaitForWindowExposed(&form)) return 1;
        QTest::mouseClick(form.grdPreview->viewport(), Qt::LeftButton, Qt::NoModifier,
                          form.grdPreview->CellRect(2, 1).center());
        QTest::mouseClick(form.cbxTarget, Qt::LeftButton, Qt::NoModifier, QPoint(7, form.cbxTarget->height() / 2));
        form.activateWindow();
        form.grdPreview->setFocus();
    }
    TAboutBox about(&form);
    if (what == QStringLiteral("about")) about.show();
    if (what == QStringLiteral("picture")) {
        form.dlgOpenPicture->setDirectory(dir.path());
        form.dlgOpenPicture->selectFile(dir.filePath(QStringLiteral("Tiles.BMP")));
        form.dlgOpenPicture->ShowPreview(dir.filePath(QStringLiteral("Tiles.BMP")));
        form.dlgOpenPicture->show();
    }
    QTimer::singleShot(6000, &app, &QApplication::quit);
    return app.exec();
}
