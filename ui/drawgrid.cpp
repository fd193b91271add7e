#include "drawgrid.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "drawgridaccess.h"

namespace {

// One notch of a classic mouse wheel.
constexpr int WheelNotch = 120;

QColor LineColor() { return QColor(192, 192, 192); }

// Undoes the handler's changes to pen, brush and clip, also when it throws.
class TPainterState {
public:
    explicit TPainterState(QPainter& painter) : FPainter(painter) { FPainter.save(); }
    ~TPainterState() { FPainter.restore(); }
    TPainterState(const TPainterState&) = delete;
    TPainterState& operator=(const TPainterState&) = delete;

private:
    QPainter& FPainter;
};

// The dotted focus rectangle, drawn by inverting what lies under it so it shows on any tile.
void DrawFocusRect(QPainter& painter, const QRect& rect) {
    TPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    for (int x = rect.left(); x <= rect.right(); x += 2) {
        painter.fillRect(x, rect.top(), 1, 1, Qt::white);
        painter.fillRect(x, rect.bottom(), 1, 1, Qt::white);
    }
    // Each column starts on the pixel after the corner the rows above already inverted.
    for (int y = rect.top() + 2; y < rect.bottom(); y += 2) {
        painter.fillRect(rect.left(), y, 1, 1, Qt::white);
        painter.fillRect(rect.right(), y, 1, 1, Qt::white);
    }
}

// A selected cell among several: a light wash of the highlight colour, which leaves the tile's pixels
// readable, inside a frame of it.
void DrawSelectionMark(QPainter& painter, const QRect& rect, QColor highlight) {
    TPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor wash = highlight;
    wash.setAlpha(70);
    painter.fillRect(rect.adjusted(2, 2, -2, -2), wash);
    const QRegion frame = QRegion(rect).subtracted(QRegion(rect.adjusted(2, 2, -2, -2)));
    for (const QRect& part : frame) painter.fillRect(part, highlight);
}

// The current cell with marks on: a yellow ring inside a black one, so that one of them stands out on any
// tile, each a pixel wide at zoom 1.
void DrawOutline(QPainter& painter, const QRect& rect) {
    TPainterState state(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const auto ring = [&](const QRect& outer, const QColor& colour) {
        const QRegion frame = QRegion(outer).subtracted(QRegion(outer.adjusted(1, 1, -1, -1)));
        for (const QRect& part : frame) painter.fillRect(part, colour);
    };
    ring(rect, Qt::black);
    ring(rect.adjusted(1, 1, -1, -1), QColor(255, 216, 0));
}

}  // namespace

TDrawGrid::TDrawGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallDrawGridAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Button);
    // paintEvent covers every pixel of what it repaints.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateScrollBars();
}

int TDrawGrid::LeftCol() const { return horizontalScrollBar()->value(); }

int TDrawGrid::TopRow() const { return verticalScrollBar()->value(); }

void TDrawGrid::SetColCount(int count) { ChangeCount(FColCount, count); }

void TDrawGrid::SetRowCount(int count) { ChangeCount(FRowCount, count); }

// A grid has at least one column and one row, so that a current cell can exist.
void TDrawGrid::ChangeCount(int& field, int count) {
    count = std::max(count, 1);
    if (count == field) return;
    field = count;
    UpdateScrollBars();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
    // Cell numbers change with the column count, and cells may have left the grid.
    try {
        KeepCurrentInGrid();
    } catch (...) {
        SelectCurrentOnly();
        throw;
    }
    SelectCurrentOnly();
}

// The grid's counts are already the new ones while the owner is asked, and Col()/Row() still name the
// old cell outside them. The same cell on the new last line is proposed twice; if it is refused both
// times, or a handler throws, the current cell moves there anyway without asking again: a current cell
// outside the grid could be neither drawn nor left by the keyboard.
void TDrawGrid::KeepCurrentInGrid() {
    if (FCol < FColCount && FRow < FRowCount) return;
    const int col = std::min(FCol, FColCount - 1);
    const int row = std::min(FRow, FRowCount - 1);
    bool accepted = false;
    try {
        accepted = TrySelect(col, row) || TrySelect(col, row);
    } catch (...) {
        SetCurrent(col, row);
        ScrollInView(col, row);
        throw;
    }
    if (!accepted) SetCurrent(col, row);
    ScrollInView(col, row);
}

int TDrawGrid::ZoomToFitColumns() const {
    int zoom = MaxZoom;
    while (zoom > MinZoom && FColCount * (FColWidth * zoom + LineWidth) > viewport()->width()) --zoom;
    return zoom;
}

QRect TDrawGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount) return QRect();
    return QRect((col - LeftCol()) * PitchX(), (row - TopRow()) * PitchY(), CellWidth(), CellHeight());
}

// A line belongs to the cell left of it or above it, as in the classic grid.
bool TDrawGrid::MouseToCell(const QPoint& point, int& col, int& row) const {
    if (point.x() < 0 || point.y() < 0) return false;
    const int c = LeftCol() + point.x() / PitchX();
    const int r = TopRow() + point.y() / PitchY();
    if (c >= FColCount || r >= FRowCount) return false;
    col = c;
    row = r;
    return true;
}

void TDrawGrid::InvalidateGrid() { viewport()->update(); }

void TDrawGrid::SelectCurrentOnly() {
    FAnchor = CellNumber(FCol, FRow);
    if (FSelected.size() == 1 && *FSelected.begin() == FAnchor) return;
    FSelected = {FAnchor};
    viewport()->update();
}

bool TDrawGrid::SelectCells(const std::vector<int>& cells) {
    if (cells.empty()) return false;
    const int first = cells.front();
    if (!TrySelect(first % FColCount, first / FColCount)) return false;
    ScrollInView(FCol, FRow);
    FAnchor = first;
    SetSelection({cells.begin(), cells.end()});
    if (OnSelectionChange) OnSelectionChange();
    return true;
}

void TDrawGrid::SetSelection(std::set<int> cells) {
    // Marks are drawn only while several cells are selected, so a change among single cells needs no
    // repaint beyond the focus rectangle's.
    if (cells == FSelected) return;
    if (cells.size() > 1 || FSelected.size() > 1) viewport()->update();
    FSelected = std::move(cells);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
}

void TDrawGrid::SelectTo(TSelectMode mode) {
    const int current = CellNumber(FCol, FRow);
    std::set<int> cells;
    switch (mode) {
        case TSelectMode::Single:
            cells = {current};
            FAnchor = current;
            break;
        case TSelectMode::Range: {
            // Tile order, so a range runs along the rows and wraps like the sheet.
            const int from = std::min(FAnchor, current);
            const int to = std::max(FAnchor, current);
            for (int n = from; n <= to; ++n) cells.insert(cells.end(), n);
            break;
        }
        case TSelectMode::Toggle:
            cells = FSelected;
            cells.insert(current);
            FAnchor = current;
            break;
    }
    SetSelection(std::move(cells));
    // Also when nothing changed: the owner may have shown the current cell alone while it was asked.
    if (OnSelectionChange) OnSelectionChange();
}

void TDrawGrid::PressCell(int col, int row, TSelectMode mode) {
    if (TrySelect(col, row)) SelectTo(mode);
}

void TDrawGrid::Unselect(int col, int row) {
    const int cell = CellNumber(col, row);
    if (cell == CellNumber(FCol, FRow)) {
        // The current cell must stay selected: the next selected cell, or the one before, takes over.
        auto next = std::next(FSelected.find(cell));
        const int heir = next != FSelected.end() ? *next : *std::prev(FSelected.find(cell));
        if (!TrySelect(heir % FColCount, heir / FColCount)) return;
        ScrollInView(FCol, FRow);
    }
    std::set<int> cells = FSelected;
    cells.erase(cell);
    FAnchor = CellNumber(FCol, FRow);
    SetSelection(std::move(cells));
    if (OnSelectionChange) OnSelectionChange();
}

QSize TDrawGrid::sizeHint() const {
    // Up to ten cells each way; more scroll.
    const int cols = std::min(FColCount, 10);
    const int rows = std::min(FRowCount, 10);
    const int frame = 2 * frameWidth();
    return QSize(cols * PitchX() + frame, rows * PitchY() + frame);
}

bool TDrawGrid::TrySelect(int col, int row) {
    bool canSelect = true;
    // Col()/Row() still name the old cell while the owner decides; if it throws nothing has moved.
    if (OnSelectCell) OnSelectCell(col, row, canSelect);
    if (!canSelect) return false;
    SetCurrent(col, row);
    return true;
}

bool TDrawGrid::MoveTo(int col, int row) {
    col = std::clamp(col, 0, FColCount - 1);
    row = std::clamp(row, 0, FRowCount - 1);
    if (col == FCol && row == FRow) return false;
    if (!TrySelect(col, row)) return false;
    ScrollInView(col, row);
    return true;
}

void TDrawGrid::SetCurrent(int col, int row) {
    viewport()->update(CellRect(FCol, FRow));
    FCol = col;
    FRow = row;
    viewport()->update(CellRect(FCol, FRow));
    ReportCurrentCell();
}

// A screen reader reads the cell that has the focus: the current cell, while the grid has it.
void TDrawGrid::ReportCurrentCell() {
    if (!QAccessible::isActive() || !hasFocus()) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(AccessibleCellIndex(*this, FCol, FRow));
    QAccessible::updateAccessibility(&event);
}

int TDrawGrid::FullVisibleCols() const { return std::max(1, (viewport()->width() + LineWidth) / PitchX()); }

int TDrawGrid::FullVisibleRows() const { return std::max(1, (viewport()->height() + LineWidth) / PitchY()); }

// The scroll bars count cells, not pixels: the grid shows whole cells from its left column and top row.
void TDrawGrid::UpdateScrollBars() {
    const int cols = FullVisibleCols();
    const int rows = FullVisibleRows();
    horizontalScrollBar()->setRange(0, std::max(0, FColCount - cols));
    horizontalScrollBar()->setPageStep(cols);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, std::max(0, FRowCount - rows));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
}

void TDrawGrid::ScrollInView(int col, int row) {
    const int cols = FullVisibleCols();
    const int rows = FullVisibleRows();
    if (col < LeftCol())
        horizontalScrollBar()->setValue(col);
    else if (col >= LeftCol() + cols)
        horizontalScrollBar()->setValue(col - cols + 1);
    if (row < TopRow())
        verticalScrollBar()->setValue(row);
    else if (row >= TopRow() + rows)
        verticalScrollBar()->setValue(row - rows + 1);
}

void TDrawGrid::Shielded(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        ReportError(std::current_exception());
    }
}

void TDrawGrid::ReportError(std::exception_ptr error) {
    if (OnHandlerError) {
        OnHandlerError(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("TDrawGrid: a handler failed: %s", e.what());
    } catch (...) {
        qWarning("TDrawGrid: a handler failed");
    }
}

void TDrawGrid::paintEvent(QPaintEvent* event) {
    std::exception_ptr error;
    PaintCells(event->rect(), error);
    // Reported once the painter is gone: an error box run from inside a paint event would paint again.
    if (error)
        QMetaObject::invokeMethod(
            this, [this, error] { ReportError(error); }, Qt::QueuedConnection);
}

void TDrawGrid::PaintCells(const QRect& area, std::exception_ptr& error) {
    QPainter painter(viewport());
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(area, face);

    // Only the cells the repaint touches: the cost follows the viewport, not the row count.
    const int pitchX = PitchX();
    const int pitchY = PitchY();
    const int firstCol = LeftCol() + std::max(0, area.left()) / pitchX;
    const int lastCol = std::min(FColCount - 1, LeftCol() + std::max(0, area.right()) / pitchX);
    const int firstRow = TopRow() + std::max(0, area.top()) / pitchY;
    const int lastRow = std::min(FRowCount - 1, TopRow() + std::max(0, area.bottom()) / pitchY);
    if (firstCol > lastCol || firstRow > lastRow) return;

    // The owner, the selection mark and the outline draw at zoom 1, on a canvas that enlarges each of
    // their pixels to a block of Zoom() x Zoom() without smoothing.
    const QSize unzoomed(FColWidth, FRowHeight);
    const QColor highlight = palette().color(QPalette::Highlight);
    const auto zoomed = [&](const QRect& cell) {
        painter.setClipRect(cell, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (FZoom != 1) {
            painter.translate(cell.topLeft());
            painter.scale(FZoom, FZoom);
            painter.translate(-cell.topLeft());
        }
        return QRect(cell.topLeft(), unzoomed);
    };
    try {
        for (int row = firstRow; row <= lastRow; ++row) {
            const QRect firstCell = CellRect(firstCol, row);
            bool rowDrawn = false;
            if (OnDrawRow) {
                TPainterState state(painter);
                painter.setClipRect(firstCell.united(CellRect(lastCol, row)), Qt::IntersectClip);
                rowDrawn = OnDrawRow(row, firstCol, lastCol, painter, firstCell, pitchX);
            }
            for (int col = firstCol; col <= lastCol; ++col) {
                const QRect cell = CellRect(col, row);
                const bool current = col == FCol && row == FRow;
                const bool selected = FSelected.size() > 1 && FSelected.contains(CellNumber(col, row));
                const bool owner = OnDrawCell && !rowDrawn;
                if (!rowDrawn) painter.fillRect(cell, face);
                if (owner || selected || (current && FOutlineCurrent)) {
                    TPainterState state(painter);
                    const QRect rect = zoomed(cell);
                    if (owner) {
                        TPainterState own(painter);
                        OnDrawCell(col, row, painter, rect);
                    }
                    if (selected) DrawSelectionMark(painter, rect, highlight);
                    if (current && FOutlineCurrent) DrawOutline(painter, rect);
                }
                if (current && !FOutlineCurrent && hasFocus()) DrawFocusRect(painter, cell);
            }
        }
    } catch (...) {
        error = std::current_exception();
    }

    // The line right of and below every cell, as far as the cells go; after the cells, since a row drawn
    // at once covers the lines between its cells.
    const QRect first = CellRect(firstCol, firstRow);
    const QRect last = CellRect(lastCol, lastRow);
    const int spanX = last.right() + LineWidth - first.left() + 1;
    const int spanY = last.bottom() + LineWidth - first.top() + 1;
    for (int col = firstCol; col <= lastCol; ++col)
        painter.fillRect(CellRect(col, firstRow).right() + 1, first.top(), LineWidth, spanY, LineColor());
    for (int row = firstRow; row <= lastRow; ++row)
        painter.fillRect(first.left(), CellRect(firstCol, row).bottom() + 1, spanX, LineWidth, LineColor());
}

void TDrawGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    int col = 0;
    int row = 0;
    if (!MouseToCell(event->position().toPoint(), col, row)) {
        FDragCol = FDragRow = -1;
        return;
    }
    // A press asks even for the current cell: the owner may want to act on it.
    FDragCol = col;
    FDragRow = row;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    FDragMode = modifiers & Qt::ShiftModifier     ? TSelectMode::Range
                : modifiers & Qt::ControlModifier ? TSelectMode::Toggle
                                                  : TSelectMode::Single;
    Shielded([&] {
        if (FDragMode == TSelectMode::Toggle && FSelected.size() > 1 && IsSelected(col, row))
            Unselect(col, row);
        else
            PressCell(col, row, FDragMode);
    });
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || FDragCol < 0) return;
    const QPoint point = event->position().toPoint();
    int col = 0;
    int row = 0;
    if (!viewport()->rect().contains(point) || !MouseToCell(point, col, row)) return;
    // Asked once per cell the mouse enters, whether or not the last one was accepted.
    if (col == FDragCol && row == FDragRow) return;
    FDragCol = col;
    FDragRow = row;
    Shielded([&] { PressCell(col, row, FDragMode); });
}

void TDrawGrid::mouseReleaseEvent(QMouseEvent* event) {
    // A cell clicked in a partly shown row or column comes fully into view, as after a key; only once
    // the button is up, so the cells do not move under a drag, and not while Ctrl picks cells one by one,
    // so the next pick lands where the user aims.
    if (event->button() == Qt::LeftButton && FDragCol >= 0 && !(event->modifiers() & Qt::ControlModifier))
        ScrollInView(FCol, FRow);
    if (event->button() == Qt::LeftButton) FDragCol = FDragRow = -1;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TDrawGrid::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const TSelectMode mode = event->modifiers() & Qt::ShiftModifier ? TSelectMode::Range : TSelectMode::Single;
    // Page moves keep one row of the old page in view, as the classic grid does.
    const int page = std::max(1, FullVisibleRows() - 1);
    int col = FCol;
    int row = FRow;
    int scrollBy = 0;
    switch (event->key()) {
        case Qt::Key_Up:
            if (ctrl) {
                verticalScrollBar()->setValue(TopRow() - 1);
                return;
            }
            --row;
            break;
        case Qt::Key_Down:
            if (ctrl) {
                verticalScrollBar()->setValue(TopRow() + 1);
                return;
            }
            ++row;
            break;
        case Qt::Key_Left:
            --col;
            break;
        case Qt::Key_Right:
            ++col;
            break;
        case Qt::Key_PageUp:
            if (ctrl) {
                row = TopRow();
            } else {
                row -= page;
                scrollBy = -page;
            }
            break;
        case Qt::Key_PageDown:
            if (ctrl) {
                row = TopRow() + FullVisibleRows() - 1;
            } else {
                row += page;
                scrollBy = page;
            }
            break;
        case Qt::Key_Home:
            col = 0;
            if (ctrl) row = 0;
            break;
        case Qt::Key_End:
            col = FColCount - 1;
            if (ctrl) row = FRowCount - 1;
            break;
        default:
            event->ignore();
            return;
    }
    event->accept();
    Shielded([&] {
        const int top = TopRow();
        if (!MoveTo(col, row)) return;
        if (scrollBy != 0) {
            // The page turns with the cell, which stays where it was on the screen.
            verticalScrollBar()->setValue(top + scrollBy);
            ScrollInView(FCol, FRow);
        }
        SelectTo(mode);
    });
}

// As in every other view, the wheel scrolls and leaves the current cell and the selection alone.
void TDrawGrid::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        ZoomByWheel(event);
    else
        ScrollByWheel(event);
}

// A touchpad's pixels when it sends them, else the wheel's angle in the desktop's lines, a line being a
// row or a column; what is left of a step waits for the next event.
void TDrawGrid::ScrollByWheel(QWheelEvent* event) {
    QPoint steps;
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull()) {
        FPixelRest += pixels;
        steps = {FPixelRest.x() / PitchX(), FPixelRest.y() / PitchY()};
        FPixelRest -= QPoint(steps.x() * PitchX(), steps.y() * PitchY());
    } else {
        FWheelRest += event->angleDelta() * QApplication::wheelScrollLines();
        // QPoint's own division rounds; a step is made only by a whole one.
        steps = {FWheelRest.x() / WheelNotch, FWheelRest.y() / WheelNotch};
        FWheelRest -= steps * WheelNotch;
    }
    // A forward turn shows the rows above.
    if (steps.y() != 0) verticalScrollBar()->setValue(TopRow() - steps.y());
    if (steps.x() != 0) horizontalScrollBar()->setValue(LeftCol() - steps.x());
}

void TDrawGrid::ZoomByWheel(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    FZoomRest += angle.y() != 0 ? angle.y() : angle.x();
    const int steps = FZoomRest / WheelNotch;
    FZoomRest -= steps * WheelNotch;
    if (steps != 0) SetZoomAt(FZoom + steps, event->position().toPoint());
}

// A current cell that was on screen, if only in part, stays there and in full: the user zooms to see it.
void TDrawGrid::SetZoom(int zoom) {
    const QRect current = CellRect(FCol, FRow);
    const bool shown = viewport()->rect().intersects(current);
    SetZoomAt(zoom, shown ? current.topLeft() : QPoint(0, 0));
    if (shown) ScrollInView(FCol, FRow);
}

// The scroll bars count whole cells: the cell under the anchor keeps its place when the new left column
// and top row can be as far in as it needs.
void TDrawGrid::SetZoomAt(int zoom, const QPoint& anchor) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == FZoom) return;
    const QPoint at(std::max(0, anchor.x()), std::max(0, anchor.y()));
    const int col = LeftCol() + at.x() / PitchX();
    const int row = TopRow() + at.y() / PitchY();
    FZoom = zoom;
    FPixelRest = {};
    UpdateScrollBars();
    horizontalScrollBar()->setValue(col - at.x() / PitchX());
    verticalScrollBar()->setValue(row - at.y() / PitchY());
    updateGeometry();
    viewport()->update();
    emit ZoomChanged(FZoom);
}

void TDrawGrid::SetOutlineCurrent(bool on) {
    if (on == FOutlineCurrent) return;
    FOutlineCurrent = on;
    viewport()->update(CellRect(FCol, FRow));
}

QString TDrawGrid::CellHint(int col, int row) {
    QString text;
    if (OnCellHint) Shielded([&] { text = OnCellHint(col, row); });
    return text;
}

void TDrawGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TDrawGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(CellRect(FCol, FRow));
    // After the toolkit has told that the grid itself has the focus, which it does once this returns.
    QMetaObject::invokeMethod(this, &TDrawGrid::ReportCurrentCell, Qt::QueuedConnection);
}

void TDrawGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update(CellRect(FCol, FRow));
}

void TDrawGrid::scrollContentsBy(int, int) { viewport()->update(); }

bool TDrawGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    int col = 0, row = 0;
    const QString text = MouseToCell(help->pos(), col, row) ? CellHint(col, row) : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport(), CellRect(col, row));
    return true;
}
