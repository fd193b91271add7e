// Shows the editor window with an archive opened through its own Open command (marks, status bar and a
// zoom of 200 % on), or one of its dialogs
// (about, picture, or the question on closing a changed set),
// for a screenshot under a virtual display (screenshot.sh). Quits by itself after a few seconds.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "about.h"
#include "drawgrid.h"
#include "fixtures.h"
#include "picturedlg.h"
#include "paths.h"

namespace {
// Draws tile i of a small terrain library: floors, brick walls, target spots, grass and water, in a few
// shades each, so the screenshot looks like a real sheet.
TColor TilePixel(int i, int x, int y) {
    const int shade = i / 5 * 12;
    const auto tint = [shade](int r, int g, int b) {
        return RGB(std::uint8_t(std::min(255, r + shade)), std::uint8_t(std::min(255, g + shade)),
                   std::uint8_t(std::min(255, b + shade)));
    };
    const bool edge = x == 0 || y == 0;
    switch (i % 5) {
        case 0:  // floor
            return edge ? tint(120, 110, 95) : ((x / 8 + y / 8) % 2 ? tint(190, 180, 160) : tint(175, 165, 145));
        case 1: {  // brick wall
            const bool mortar = y % 8 == 7 || (x + (y / 8 % 2) * 8) % 16 == 15;
            return mortar ? tint(200, 195, 185) : tint(150, 50, 35);
        }
        case 2: {  // target spot on the floor
            const int d = std::abs(x - 15) + std::abs(y - 15);
            if (d == 9 || d == 10) return tint(220, 30, 30);
            return (x / 8 + y / 8) % 2 ? tint(190, 180, 160) : tint(175, 165, 145);
        }
        case 3:  // grass
            return (x * 7 + y * 13) % 11 == 0 ? tint(40, 120, 30) : tint(70, 160, 60);
        default:  // water
            return (y + (x / 6) % 3) % 6 == 0 ? tint(170, 210, 255) : tint(40, 90, 180);
    }
}

void WriteShowcaseArchive(const QString& path, int count) {
    TTerrTiles tiles;
    tiles.Bitmap().SetSize(SheetWidth, (count + TilesPerRow - 1) / TilesPerRow * TileSize);
    TBitmapImage& sheet = tiles.Bitmap().MutableImage();
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < TileSize; ++y)
            for (int x = 0; x < TileSize; ++x)
                sheet.SetPixel(TTiles::TileX(i) + x, TTiles::TileY(i) + y, TilePixel(i, x, y));
    tiles.SetCount(count);
    for (int i = 0; i < count; ++i) tiles.SetAttr(i, i % 5 == 0 ? 1 : i % 5 == 2 ? 3 : 0);
    tiles.SaveToFile(FilePath(path));
}

// Answers the Open dialog with the archive, as a user would pick it.
class TShotForm : public TMainForm {
public:
    explicit TShotForm(QString archive) : FArchive(std::move(archive)) {}

protected:
    int ExecuteModal(QDialog& dialog) override {
        auto* files = dynamic_cast<QFileDialog*>(&dialog);
        if (!files) return dialog.exec();  // the save question, shown for real
        files->selectFile(FArchive);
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
    WriteShowcaseArchive(archive, 27);
    WriteSheetRows(dir.filePath(QStringLiteral("Tiles.BMP")), 4);

    TShotForm form(archive);
    form.mnuOpen->trigger();
    if (what == QStringLiteral("window")) {
        // The marks and the status bar on, the zoom at 200 % in a window wide enough for its ten columns.
        form.mnuShowMarks->trigger();
        form.mnuShowStatusBar->trigger();
        form.grdPreview->SetZoom(2);
        form.resize(form.size() + QSize(320, 150));
    }
    form.show();
    if (what == QStringLiteral("window")) {
        // Tiles 10 to 17 selected, a click and a Shift click: their flags partly set.
        if (!QTest::qWaitForWindowExposed(&form)) return 1;
        QTest::mouseClick(form.grdPreview->viewport(), Qt::LeftButton, Qt::NoModifier,
                          form.grdPreview->CellRect(0, 1).center());
        QTest::mouseClick(form.grdPreview->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          form.grdPreview->CellRect(7, 1).center());
        form.activateWindow();
        form.grdPreview->setFocus();
    }
    if (what == QStringLiteral("question")) {
        // A flag ticked, then the close box: the question before the change is dropped.
        form.cbxCanPass()->click();
        QTimer::singleShot(500, &form, [&form] { form.close(); });
    }
    TAboutBox about(&form);
    if (what == QStringLiteral("about")) about.show();
    const std::unique_ptr<QFileDialog> pictures = form.NewFileDialog(TMainForm::fdOpenPicture);
    if (what == QStringLiteral("picture")) {
        auto& dialog = dynamic_cast<TOpenPictureDialog&>(*pictures);
        dialog.setDirectory(dir.path());
        dialog.selectFile(dir.filePath(QStringLiteral("Tiles.BMP")));
        dialog.ShowPreview(dir.filePath(QStringLiteral("Tiles.BMP")));
        dialog.show();
    }
    QTimer::singleShot(6000, &app, &QApplication::quit);
    return app.exec();
}
