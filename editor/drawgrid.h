#pragma once
// A grid of equal cells drawn by its owner, with the select-cell protocol: the grid asks before it makes
// any cell current, and a refused cell leaves the current one where it is.
#include <QAbstractScrollArea>
#include <QRect>
#include <functional>

class QPainter;

class TDrawGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDrawGrid(QWidget* parent = nullptr);

    int ColCount() const { return FColCount; }
    void SetColCount(int count);
    int RowCount() const { return FRowCount; }
    // A change that leaves the current cell below the last row proposes the same column in the new
    // last row (and asks once more if that is refused).
    void SetRowCount(int count);

    // The current cell.
    int Col() const { return FCol; }
    int Row() const { return FRow; }

    int DefaultColWidth() const { return FColWidth; }
    int DefaultRowHeight() const { return FRowHeight; }

    // Rectangle of a cell in viewport coordinates (empty when the cell is off the grid).
    QRect CellRect(int col, int row) const;
    // Redraws every cell.
    void InvalidateGrid();

    // Draws one cell into rect on the grid's canvas, after the default background.
    std::function<void(int col, int row, QPainter& canvas, const QRect& rect)> OnDrawCell;
    // Asked before a cell becomes current; canSelect arrives true, set it false to refuse.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Asks OnSelectCell and moves the current cell when it is accepted.
    bool TrySelect(int col, int row);
    void UpdateScrollBars();
    void ScrollInView(int col, int row);

    int FColCount = 5;
    int FRowCount = 5;
    int FCol = 0;
    int FRow = 0;
    int FColWidth = 32;
    int FRowHeight = 32;
    int FDragCol = -1;
    int FDragRow = -1;
};
