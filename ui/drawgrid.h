#pragma once
// A grid of equal cells drawn by its owner, with the select-cell protocol: the grid asks before it makes
// any cell current, and a refused cell leaves the current one where it is. Shift and Ctrl extend the
// selection beyond the current cell; every cell selected that way was first accepted as the current one.
// The cells zoom in whole steps; the wheel scrolls the view, Ctrl with it zooms.
#include <QAbstractScrollArea>
#include <QPoint>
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

    // A cell's size at zoom 1; at zoom z a cell is z times as wide and high, the lines stay one pixel.
    int DefaultColWidth() const { return FColWidth; }
    int DefaultRowHeight() const { return FRowHeight; }

    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 8;
    int Zoom() const { return FZoom; }
    // Clamped to MinZoom..MaxZoom. The current cell stays where it is on the screen when it is in view.
    void SetZoom(int zoom);
    // Keeps the cell under a viewport point under it, as far as the grid can scroll.
    void SetZoomAt(int zoom, const QPoint& anchor);
    // The largest zoom at which every column fits the viewport's width (MinZoom when none does).
    int ZoomToFitColumns() const;

    // A solid outline around the current cell, drawn with or without the focus (the owner's marks
    // option); off, the current cell shows only the dotted focus rectangle while the grid has the focus.
    bool OutlineCurrent() const { return FOutlineCurrent; }
    void SetOutlineCurrent(bool on);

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

    // Draws one cell into rect on the grid's canvas, after the default background. The canvas is scaled
    // by Zoom() without smoothing, so rect is always DefaultColWidth x DefaultRowHeight, with its top left
    // at CellRect's; what is drawn into it at zoom 1 comes out enlarged, pixel for pixel.
    std::function<void(int col, int row, QPainter& canvas, const QRect& rect)> OnDrawCell;
    // Optional: draws the cells firstCol..lastCol of a row in one go, in place of OnDrawCell for each of
    // them, on the grid's canvas unscaled (viewport pixels). firstCell is the first one's CellRect, and each
    // next cell lies pitchX pixels further right. It must cover every pixel of those cells; what it puts
    // on the lines between them the grid draws over. False leaves the row to OnDrawCell. The selection
    // mark, the outline and the focus rectangle come after it, as after OnDrawCell.
    std::function<bool(int row, int firstCol, int lastCol, QPainter& canvas, const QRect& firstCell, int pitchX)>
        OnDrawRow;
    // Asked before a cell becomes current; canSelect arrives true, set it false to refuse.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    // Told after a mouse press, a drag, a key or SelectCells has changed which cells are selected.
    std::function<void()> OnSelectionChange;
    // The tooltip of a cell, also its name for a screen reader; an empty text shows none.
    std::function<QString(int col, int row)> OnCellHint;
    // Receives an exception that one of the handlers above let out while the grid was handling a mouse,
    // key, paint or tooltip event or a screen reader's question (it must not travel on into Qt). Without
    // it the grid logs a warning. The request that raised counts as refused; a failed paint is reported
    // after the paint event.
    std::function<void(std::exception_ptr error)> OnHandlerError;

    // OnCellHint's text, or none when there is no handler or it throws (which OnHandlerError hears).
    QString CellHint(int col, int row);

    QSize sizeHint() const override;

signals:
    void ZoomChanged(int zoom);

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
    // One-pixel lines between all cells, at every zoom.
    static constexpr int LineWidth = 1;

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
    // A cell's size and the distance from one cell to the next on the screen, at the current zoom.
    int CellWidth() const { return FColWidth * FZoom; }
    int CellHeight() const { return FRowHeight * FZoom; }
    int PitchX() const { return CellWidth() + LineWidth; }
    int PitchY() const { return CellHeight() + LineWidth; }
    // Scrolls by whole rows (columns) for a wheel turn or a touchpad's pixels.
    void ScrollByWheel(QWheelEvent* event);
    void ZoomByWheel(QWheelEvent* event);
    // Tells assistive technology which cell is current, while the grid has the focus.
    void ReportCurrentCell();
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
    int FZoom = 1;
    bool FOutlineCurrent = false;
    // What wheel turns and touchpad moves have not yet made into a whole step, per axis: eighths of a
    // degree times the desktop's wheel lines, pixels, and eighths of a degree for the zoom.
    QPoint FWheelRest;
    QPoint FPixelRest;
    int FZoomRest = 0;
    TSelectMode FDragMode = TSelectMode::Single;
    std::set<int> FSelected{0};
    // Where Shift ranges start: the cell last made current by a plain or Ctrl press or key.
    int FAnchor = 0;
};
