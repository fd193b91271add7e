/*
 * Presents the grid to Qt's accessibility layer as a table whose children are its cells. Once the
 * factory is installed, Qt gets a table interface for a grid from it, and that interface answers
 * questions about position, focus and selection by handing out cell interfaces. Both kinds keep no
 * copy of the grid's state: they read counts, current cell, selection and rectangles from it at
 * each call, so the answers follow the grid without notification. What is kept is a map from cell
 * position to registered id, which gives a cell the same interface each time.
 */
#include "drawgridaccess.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <map>
#include <utility>

#include "drawgrid.h"

namespace {

class TGridAccessible;

// One cell; Qt's registry owns it once the grid's interface has registered it.
class TCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TCellAccessible(TDrawGrid* grid, int col, int row) : FGrid(grid), FCol(col), FRow(row) {}

    // The pointer is tested first because it turns null when the grid is destroyed. Only upper
    // bounds are checked here; cellAt refuses negative positions before it makes a cell.
    bool isValid() const override { return FGrid && FCol < FGrid->ColCount() && FRow < FGrid->RowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FGrid ? FGrid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FGrid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        // CellHint runs the owner's handler and keeps its exceptions in, so a throwing handler
        // yields an empty name instead of an exception inside Qt.
        return FGrid->CellHint(FCol, FRow);
    }
    void setText(QAccessible::Text, const QString&) override {}

    // On the screen, in device-independent pixels, as Qt gives every rectangle to the bridge.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect cell = FGrid->CellRect(FCol, FRow);
        // Only the corner is mapped; the size already includes the zoom, being taken from
        // CellRect.
        return QRect(FGrid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = FGrid->IsSelected(FCol, FRow);
        // Current and selected are separate states: after a Shift range several cells are selected
        // but one is active, and that one counts as focused only while the grid has the focus.
        const bool current = FCol == FGrid->Col() && FRow == FGrid->Row();
        s.active = current;
        s.focused = current && FGrid->hasFocus();
        if (!FGrid->viewport()->rect().intersects(FGrid->CellRect(FCol, FRow))) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the table cell part lies at its own address, and
        // the caller takes the void pointer as exactly that type.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return isValid() && FGrid->IsSelected(FCol, FRow); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FCol; }
    int rowIndex() const override { return FRow; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<TDrawGrid> FGrid;
    const int FCol;
    const int FRow;
};

// The grid as a table of its cells, made on demand: a grid of 100,000 cells makes interfaces only for
// those that assistive technology asks about.
class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TGridAccessible(TDrawGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~TGridAccessible() override {
        // The registry owns the cells, so they are deleted through their ids; a plain delete would
        // leave the registry pointing at freed memory.
        for (const auto& [cell, id] : FCells) QAccessible::deleteAccessibleInterface(id);
    }

    TDrawGrid* Grid() const { return static_cast<TDrawGrid*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The cells are the only children reported; the viewport and scroll bars are left out.
    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override {
        // This also keeps the division below from meeting zero columns, since the count is then 0
        // and every index is refused.
        if (index < 0 || index >= childCount()) return nullptr;
        // Children run row by row: with 5 columns, index 7 is row 7 / 5 = 1, column 7 % 5 = 2.
        return cellAt(index / columnCount(), index % columnCount());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The role and parent tests must come before the cast, which is unchecked: a cell-role
        // child of this very table is one that cellAt made.
        if (!child || child->role() != QAccessible::Cell || child->parent() != this) return -1;
        const auto* cell = static_cast<const TCellAccessible*>(child);
        return AccessibleCellIndex(*Grid(), cell->columnIndex(), cell->rowIndex());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        int col = 0;
        int row = 0;
        // Assistive technology asks in screen coordinates, while MouseToCell expects viewport
        // ones.
        const QPoint at = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!Grid()->viewport()->rect().contains(at) || !Grid()->MouseToCell(at, col, row)) return nullptr;
        return cellAt(row, col);
    }
    QAccessibleInterface* focusChild() const override {
        return Grid()->hasFocus() ? cellAt(Grid()->Row(), Grid()->Col()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
        // The key is column first, the reverse of this method's parameters; the lookup and the
        // insertion must agree on it.
        auto found = FCells.find({column, row});
        if (found == FCells.end()) {
            auto* cell = new TCellAccessible(Grid(), column, row);
            // Registering hands the cell over to Qt; the map keeps just the id, which the
            // destructor needs.
            found = FCells.emplace(std::pair{column, row}, QAccessible::registerAccessibleInterface(cell)).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    int columnCount() const override { return Grid()->ColCount(); }
    int rowCount() const override { return Grid()->RowCount(); }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedCellCount() const override { return Grid()->SelectedCount(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        // Selection numbers cells as col + row * ColCount, so the same division as in child
        // recovers row and column.
        for (int n : Grid()->Selection()) cells << cellAt(n / columnCount(), n % columnCount());
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // The grid's selection follows the select-cell protocol, which only the user's presses and keys drive.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cells outside the new counts stay registered but invalid until the grid grows again.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Mutable because cellAt is const yet adds a cell at its first request.
    mutable std::map<std::pair<int, int>, QAccessible::Id> FCells;
};

// Qt offers the class names of an object from its own class up through its bases, so a class
// derived from TDrawGrid reaches this match too. The name match is what makes the cast to
// TDrawGrid valid.
QAccessibleInterface* GridFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TDrawGrid::staticMetaObject.className()) && object && object->isWidgetType())
        return new TGridAccessible(static_cast<TDrawGrid*>(object));
    // Null lets Qt go on to other factories and its own widget interfaces.
    return nullptr;
}

}  // namespace

void InstallDrawGridAccessibility() {
    // The static's initialiser runs on the first call alone, so repeated calls, even from several
    // grids, install the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(GridFactory);
        return true;
    }();
    (void)installed;
}

// The inverse of the split in child: column 2, row 1 of 5 columns gives 2 + 1 * 5 = 7. Changing
// one order without the other would make reported indexes name the wrong cells.
int AccessibleCellIndex(const TDrawGrid& grid, int col, int row) { return col + row * grid.ColCount(); }
