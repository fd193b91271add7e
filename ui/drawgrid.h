#pragma once
// A grid of equal cells drawn by its owner, with the select-cell protocol: the grid asks before it makes
// any cell current, and a refused cell leaves the current one where it is. Shift and Ctrl extend the
// selection beyond the current cell; every cell selected that way was first accepted as the current one.
#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <exception>
#include <functional>
#include <set>
#include <vector>

class QPainter;

class TDrawGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDrawGrid(QWidget* parent = nullptr);

    int ColCount() const { return FColCount; }
    // A change that leaves the current cell right of the last column proposes the same row in the new
    // last column, the way SetRowCount does for rows.
    void SetColCount(int count);
    int RowCount() const { return FRowCount; }
    // A change that leaves the current cell below the last row proposes the same column in the new
    // last row (and asks once more if that is refused); refused twice, or if the handler throws, the
    // cell moves there anyway, since the current cell never lies outside the grid. A count below 1
    // counts as 1. A handler's exception goes on to the caller.
    void SetRowCount(int count);

    // The current cell.
    int Col() const { return FCol; }
    int Row() const { return FRow; }

    // The first column and row shown in the viewport (the grid scrolls by whole cells).
    int LeftCol() const;
    int TopRow() const;

    int DefaultColWidth() const { return FColWidth; }
    int DefaultRowHeight() const { return FRowHeight; }

    // Rectangle of a cell in viewport coordinates (empty when the cell is off the grid). A cell that is
    // scrolled out of view gets its rectangle outside the viewport.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false when the point lies on no cell.
    bool MouseToCell(const QPoint& point, int& col, int& row) const;
    // Redraws every cell.
    void InvalidateGrid();

    // The selected cells, numbered col + row * ColCount, in order. The current cell is always one of them;
    // a plain click or key leaves it the only one.
    std::vector<int> Selection() const { return {FSelected.begin(), FSelected.end()}; }
    int SelectedCount() const { return int(FSelected.size()); }
    bool IsSelected(int col, int row) const { return FSelected.contains(CellNumber(col, row)); }
    // Leaves only the current cell selected; tells nobody, the caller knows.
    void SelectCurrentOnly();
    // Selects these cells as Shift and Ctrl presses do: the first is asked for as the current cell and
    // shown, and only once it is taken do they all become the selection, which OnSelectionChange hears.
    // False, with nothing changed, when there is no cell or the first is refused.
    bool SelectCells(const std::vector<int>& cells);

    // Draws one cell into rect on the grid's canvas, after the default background.
    std::function<void(int col, int row, QPainter& canvas, const QRect& rect)> OnDrawCell;
    // Asked before a cell becomes current; canSelect arrives true, set it false to refuse.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    // Told after a mouse press, a drag, a key or SelectCells has changed which cells are selected.
    std::function<void()> OnSelectionChange;
    // The tooltip of a cell; an empty text shows none.
    std::function<QString(int col, int row)> OnCellHint;
    // Receives an exception that one of the handlers above let out while the grid was handling a mouse,
    // key, wheel or paint event (it must not travel on into Qt). Without it the grid logs a warning.
    // The request that raised counts as refused; a failed paint is reported after the paint event.
    std::function<void(std::exception_ptr error)> OnHandlerError;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    // How a press, and the drag that follows it, changes the selection.
    enum class TSelectMode { Single, Range, Toggle };

    // Asks OnSelectCell and moves the current cell when it is accepted.
    bool TrySelect(int col, int row);
    // A keyboard or wheel move: asks only for another cell, and shows the cell once it is current.
    bool MoveTo(int col, int row);
    // Asks for the cell and, when it is taken, selects it in the given way.
    void PressCell(int col, int row, TSelectMode mode);
    // Ctrl on a selected cell: takes it out, handing the current cell to a neighbour in the selection.
    void Unselect(int col, int row);
    // After the current cell moved: the selection the mode makes of it.
    void SelectTo(TSelectMode mode);
    void SetSelection(std::set<int> cells);
    int CellNumber(int col, int row) const { return col + row * FColCount; }
    void ChangeCount(int& field, int count);
    // Puts the current cell back inside the grid after the grid shrank below or beside it.
    void KeepCurrentInGrid();
    void SetCurrent(int col, int row);
    void UpdateScrollBars();
    void ScrollInView(int col, int row);
    // Rows (or columns) wholly visible in the viewport, at least one.
    int FullVisibleCols() const;
    int FullVisibleRows() const;
    // Draws the lines and the cells that area touches; an exception of OnDrawCell ends the drawing.
    void PaintCells(const QRect& area, std::exception_ptr& error);
    // Runs an event's work, keeping exceptions of the handlers away from Qt.
    void Shielded(const std::function<void()>& work);
    void ReportError(std::exception_ptr error);

    int FColCount = 5;
    int FRowCount = 5;
    int FCol = 0;
    int FRow = 0;
    int FColWidth = 32;
    int FRowHeight = 32;
    int FDragCol = -1;
    int FDragRow = -1;
    int FWheelDelta = 0;
    TSelectMode FDragMode = TSelectMode::Single;
    std::set<int> FSelected{0};
    // Where Shift ranges start: the cell last made current by a plain or Ctrl press or key.
    int FAnchor = 0;
};
