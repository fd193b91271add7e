// A grid of 10 x 100 cells alone in a window, for reading over the desktop's accessibility bus: cells below
// 30 have a tile and a tooltip, the others are refused.
#include <QApplication>

#include "drawgrid.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TDrawGrid grid;
    grid.setWindowTitle(QStringLiteral("atspi_grid"));
    grid.SetColCount(10);
    grid.SetRowCount(100);
    grid.OnSelectCell = [](int col, int row, bool& canSelect) { canSelect = col + row * 10 < 30; };
    grid.OnCellHint = [](int col, int row) {
        const int n = col + row * 10;
        return n < 30 ? QStringLiteral("編號 %1: 可以通過").arg(n) : QString();
    };
    grid.resize(362, 200);
    grid.show();
    return app.exec();
}
