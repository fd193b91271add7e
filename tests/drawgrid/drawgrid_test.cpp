// The draw grid as its owner sees it: which cells it asks about, in which order, with which cell current
// meanwhile, and which cells it draws where.
#include "drawgrid.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cctype>
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One select request: the proposed cell and the cell that was current while the owner was asked.
struct TRequest {
    int Col;
    int Row;
    int OldCol;
    int OldRow;
    bool operator==(const TRequest&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TRequest& r) {
    return out << "{" << r.Col << "," << r.Row << " asked at " << r.OldCol << "," << r.OldRow << "}";
}

using TLog = std::vector<TRequest>;
using TCell = std::pair<int, int>;

// The grid inside a window the size the editor gives it, next to a box that can take the focus away.
class DrawGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 200);
        grid = new TDrawGrid(&window);
        grid->setGeometry(8, 8, 362, 121);
        other = new QLineEdit(&window);
        other->setGeometry(8, 150, 100, 20);
        grid->SetColCount(10);
        grid->SetRowCount(10);
        grid->OnSelectCell = [this](int col, int row, bool& canSelect) {
            log.push_back({col, row, grid->Col(), grid->Row()});
            if (!answers.empty()) {
                canSelect = answers.front();
                answers.pop_front();
            } else {
                canSelect = !refused.contains({col, row});
            }
        };
        grid->OnSelectionChange = [this] { selections.push_back(grid->Selection()); };
        grid->OnHandlerError = [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                errors.push_back(e.what());
            }
        };
    }

    void Show() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void Focus(QWidget* widget) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        widget->setFocus();
        ASSERT_TRUE(widget->hasFocus());
    }

    QWidget* View() const { return grid->viewport(); }
    QPoint Center(int col, int row) const { return grid->CellRect(col, row).center(); }
    TCell Current() const { return {grid->Col(), grid->Row()}; }

    void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(View(), button, Qt::NoModifier, Center(col, row));
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(grid, static_cast<Qt::Key>(key), modifiers);
    }

    void Wheel(int delta) { Wheel({}, {0, delta}); }
    void Wheel(QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               std::optional<QPoint> at = {}) {
        const QPoint where = at.value_or(Center(0, 0));
        QWheelEvent event(where, View()->mapToGlobal(where), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(View(), &event);
    }

    // Walks to a cell with the keyboard, every step accepted, and forgets the requests on the way.
    void GoTo(int col, int row) {
        Key(Qt::Key_Home, Qt::ControlModifier);
        for (int r = 0; r < row; ++r) Key(Qt::Key_Down);
        for (int c = 0; c < col; ++c) Key(Qt::Key_Right);
        ASSERT_EQ(Current(), TCell(col, row));
        log.clear();
    }

    // Rows wholly inside the viewport from the top row on.
    int FullRows() const {
        int rows = 0;
        while (View()->rect().contains(grid->CellRect(grid->LeftCol(), grid->TopRow() + rows))) ++rows;
        return rows;
    }

    bool CurrentInView() const { return View()->rect().contains(grid->CellRect(grid->Col(), grid->Row())); }

    QWidget window;
    TDrawGrid* grid = nullptr;
    QLineEdit* other = nullptr;
    TLog log;
    std::deque<bool> answers;  // answers given in turn, before the refused set is used
    std::set<TCell> refused;
    std::vector<std::string> errors;           // what the handlers let out
    std::vector<std::vector<int>> selections;  // what each selection change left selected
};

TEST_F(DrawGridTest, StartsAtTheFirstCellWithoutAsking) {
    Show();
    Focus(grid);
    EXPECT_EQ(Current(), TCell(0, 0));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(grid->ColCount(), 10);
    EXPECT_EQ(grid->RowCount(), 10);
}

TEST_F(DrawGridTest, MousePresses) {
    struct TCase {
        const char* Name;
        TCell Target;
        Qt::MouseButton Button;
        bool Refuse;
        TLog Expected;
        TCell After;
    };
    const TCase cases[] = {
        {"click on another cell", {2, 1}, Qt::LeftButton, false, {{2, 1, 0, 0}}, {2, 1}},
        {"click on the current cell", {0, 0}, Qt::LeftButton, false, {{0, 0, 0, 0}}, {0, 0}},
        {"refused click keeps the cell", {3, 2}, Qt::LeftButton, true, {{3, 2, 0, 0}}, {0, 0}},
        {"refused click on the current cell", {0, 0}, Qt::LeftButton, true, {{0, 0, 0, 0}}, {0, 0}},
        {"right button asks nothing", {2, 1}, Qt::RightButton, false, {}, {0, 0}},
    };
    Show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GoTo(0, 0);
        refused.clear();
        if (c.Refuse) refused.insert(c.Target);
        Click(c.Target.first, c.Target.second, c.Button);
        EXPECT_EQ(log, c.Expected);
        EXPECT_EQ(Current(), c.After);
    }
}

TEST_F(DrawGridTest, PressBeyondTheLastCellAsksNothing) {
    grid->SetColCount(3);
    grid->SetRowCount(2);
    Show();
    const QRect last = grid->CellRect(2, 1);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(last.right() + 5, 5));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, last.bottom() + 5));
    EXPECT_TRUE(log.empty());
    // A press on the line right of a cell belongs to that cell.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(last.right() + 1, last.top()));
    EXPECT_EQ(log, (TLog{{2, 1, 0, 0}}));
}

TEST_F(DrawGridTest, DragAsksOncePerNewCell) {
    Show();
    refused = {{2, 0}};
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, Center(0, 0));
    const QRect first = grid->CellRect(0, 0);
    QTest::mouseMove(View(), first.topLeft() + QPoint(3, 3));  // same cell
    QTest::mouseMove(View(), Center(1, 0));
    QTest::mouseMove(View(), Center(1, 0) + QPoint(4, 4));  // same cell
    QTest::mouseMove(View(), Center(2, 0));                 // refused
    QTest::mouseMove(View(), Center(2, 0) + QPoint(1, 1));  // still the refused cell: not asked again
    QTest::mouseMove(View(), Center(2, 1));
    QTest::mouseMove(View(), Center(1, 0));  // back to a cell passed before: new again
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Center(1, 0));
    QTest::mouseMove(View(), Center(3, 1));  // the button is up
    const TLog expected = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 1, 0}, {1, 0, 2, 1},
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Current(), TCell(1, 0));
}

TEST_F(DrawGridTest, DragStartedOffTheCellsAsksNothing) {
    grid->SetColCount(3);
    Show();
    const QPoint outside(grid->CellRect(2, 0).right() + 10, 5);
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, outside);
    QTest::mouseMove(View(), Center(1, 0));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, Center(1, 0));
    EXPECT_TRUE(log.empty());
}

TEST_F(DrawGridTest, KeyboardMoves) {
    struct TCase {
        const char* Name;
        TCell Start;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        bool Refuse;
        std::optional<TCell> Asked;
        TCell After;
    };
    const TCase cases[] = {
        {"right", {3, 1}, Qt::Key_Right, Qt::NoModifier, false, TCell{4, 1}, {4, 1}},
        {"left", {3, 1}, Qt::Key_Left, Qt::NoModifier, false, TCell{2, 1}, {2, 1}},
        {"down", {3, 1}, Qt::Key_Down, Qt::NoModifier, false, TCell{3, 2}, {3, 2}},
        {"up", {3, 1}, Qt::Key_Up, Qt::NoModifier, false, TCell{3, 0}, {3, 0}},
        {"shift moves like the plain key and asks the same",
         {3, 1},
         Qt::Key_Down,
         Qt::ShiftModifier,
         false,
         TCell{3, 2},
         {3, 2}},
        {"refused down stays", {3, 1}, Qt::Key_Down, Qt::NoModifier, true, TCell{3, 2}, {3, 1}},
        {"right at the last column", {9, 1}, Qt::Key_Right, Qt::NoModifier, false, std::nullopt, {9, 1}},
        {"left at the first column", {0, 1}, Qt::Key_Left, Qt::NoModifier, false, std::nullopt, {0, 1}},
        {"up at the first row", {3, 0}, Qt::Key_Up, Qt::NoModifier, false, std::nullopt, {3, 0}},
        {"down at the last row", {3, 9}, Qt::Key_Down, Qt::NoModifier, false, std::nullopt, {3, 9}},
        {"home", {3, 1}, Qt::Key_Home, Qt::NoModifier, false, TCell{0, 1}, {0, 1}},
        {"home at the first column", {0, 1}, Qt::Key_Home, Qt::NoModifier, false, std::nullopt, {0, 1}},
        {"end", {3, 1}, Qt::Key_End, Qt::NoModifier, false, TCell{9, 1}, {9, 1}},
        {"ctrl+home", {3, 4}, Qt::Key_Home, Qt::ControlModifier, false, TCell{0, 0}, {0, 0}},
        {"ctrl+end", {3, 1}, Qt::Key_End, Qt::ControlModifier, false, TCell{9, 9}, {9, 9}},
        {"refused ctrl+end stays", {3, 1}, Qt::Key_End, Qt::ControlModifier, true, TCell{9, 9}, {3, 1}},
        {"page up stops at the first row", {3, 1}, Qt::Key_PageUp, Qt::NoModifier, false, TCell{3, 0}, {3, 0}},
        {"page down stops at the last row", {3, 8}, Qt::Key_PageDown, Qt::NoModifier, false, TCell{3, 9}, {3, 9}},
        {"a letter is no move", {3, 1}, Qt::Key_A, Qt::NoModifier, false, std::nullopt, {3, 1}},
    };
    Show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        refused.clear();
        GoTo(c.Start.first, c.Start.second);
        if (c.Refuse && c.Asked) refused.insert(*c.Asked);
        Key(c.Key, c.Modifiers);
        TLog expected;
        if (c.Asked) expected.push_back({c.Asked->first, c.Asked->second, c.Start.first, c.Start.second});
        EXPECT_EQ(log, expected);
        EXPECT_EQ(Current(), c.After);
    }
}

// On a long sheet the keyboard pages and jumps, and the current cell stays in view.
TEST_F(DrawGridTest, KeyboardKeepsTheCurrentCellInView) {
    grid->SetRowCount(10000);
    Show();
    const int rows = FullRows();
    ASSERT_GE(rows, 2);  // the grid has room for a page move of at least one row
    const int page = rows - 1;

    Key(Qt::Key_PageDown);
    EXPECT_EQ(log, (TLog{{0, page, 0, 0}}));
    EXPECT_TRUE(CurrentInView());
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Current(), TCell(0, 2 * page));
    EXPECT_TRUE(CurrentInView());
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Current(), TCell(0, page));
    EXPECT_TRUE(CurrentInView());

    log.clear();
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(log, (TLog{{9, 9999, 0, page}}));
    EXPECT_TRUE(CurrentInView());
    Key(Qt::Key_Up);
    EXPECT_EQ(Current(), TCell(9, 9998));
    EXPECT_TRUE(CurrentInView());
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Current(), TCell(0, 0));
    EXPECT_EQ(grid->TopRow(), 0);
    EXPECT_EQ(grid->LeftCol(), 0);

    // A refused jump does not scroll either.
    refused = {{9, 9999}};
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Current(), TCell(0, 0));
    EXPECT_EQ(grid->TopRow(), 0);
}

TEST_F(DrawGridTest, ScrollsSidewaysWhenTheColumnsOverflow) {
    Show();
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());  // ten columns fit

    grid->SetColCount(30);
    QCoreApplication::processEvents();  // the scroll bars show up on a queued layout
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
    Key(Qt::Key_End);
    EXPECT_EQ(Current(), TCell(29, 0));
    EXPECT_GT(grid->LeftCol(), 0);
    EXPECT_TRUE(CurrentInView());
    Key(Qt::Key_Home);
    EXPECT_EQ(grid->LeftCol(), 0);
}

// A wheel or touchpad event: eighths of a degree, or pixels when Pixels is set.
struct TTurn {
    QPoint Delta;
    bool Pixels = false;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

struct TWheelCase {
    const char* Name;
    bool Wide;  // thirty columns, which scroll sideways
    int Zoom;
    std::vector<TTurn> Turns;
    int Rows;  // how far the top row moves down
    int Cols;  // and the left column right
};

void PrintTo(const TWheelCase& c, std::ostream* out) { *out << c.Name; }

// A fresh grid per case: the wheel keeps the part of a step it has not used yet.
class WheelTest : public DrawGridTest, public ::testing::WithParamInterface<TWheelCase> {};

// Three lines a notch, as the desktop's setting says; a line is a row (a column sideways). The current
// cell and the selection stay as they are, and the owner is asked nothing.
TEST_P(WheelTest, ScrollsTheViewOnly) {
    const TWheelCase& c = GetParam();
    const int columns = c.Wide ? 30 : 10;
    const int lines = QApplication::wheelScrollLines();
    QApplication::setWheelScrollLines(3);
    grid->SetRowCount(100);
    grid->SetColCount(columns);
    grid->SetZoom(c.Zoom);
    Show();
    GoTo(1, 1);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(0, 2));
    log.clear();
    selections.clear();
    const int top = grid->TopRow();
    const int left = grid->LeftCol();
    for (const TTurn& turn : c.Turns) Wheel(turn.Pixels ? turn.Delta : QPoint(), turn.Pixels ? QPoint() : turn.Delta);
    QApplication::setWheelScrollLines(lines);
    EXPECT_EQ(grid->TopRow() - top, c.Rows);
    EXPECT_EQ(grid->LeftCol() - left, c.Cols);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(Current(), TCell(0, 2));
    EXPECT_EQ(grid->SelectedCount(), columns);
    EXPECT_EQ(grid->Zoom(), c.Zoom);
}

const int LastTop = 100 - 3;  // a viewport of 121 pixels holds three whole rows at zoom 1

INSTANTIATE_TEST_SUITE_P(
    Cases, WheelTest,
    ::testing::Values(TWheelCase{"a notch back scrolls down three rows", false, 1, {{{0, -120}}}, 3, 0},
                      TWheelCase{"a notch forward at the top stays", false, 1, {{{0, 120}}}, 0, 0},
                      TWheelCase{"two notches in one event", false, 1, {{{0, -240}}}, 6, 0},
                      TWheelCase{"back and forward", false, 1, {{{0, -240}}, {{0, 120}}}, 3, 0},
                      TWheelCase{"a third of a notch is a row", false, 1, {{{0, -40}}}, 1, 0},
                      TWheelCase{"small turns add up", false, 1, {{{0, -20}}, {{0, -20}}}, 1, 0},
                      TWheelCase{"a sixth of a notch alone is no row", false, 1, {{{0, -20}}}, 0, 0},
                      TWheelCase{"scrolling stops at the last page", false, 1, {{{0, -120 * 40}}}, LastTop, 0},
                      TWheelCase{"a row's pixels are a row", false, 1, {{{0, -33}, true}}, 1, 0},
                      TWheelCase{"pixels add up to rows", false, 1, {{{0, -20}, true}, {{0, -50}, true}}, 2, 0},
                      TWheelCase{"fewer pixels than a row", false, 1, {{{0, -32}, true}}, 0, 0},
                      TWheelCase{
                          "pixels at zoom 2 count its rows", false, 2, {{{0, -64}, true}, {{0, -1}, true}}, 1, 0},
                      TWheelCase{"a notch sideways scrolls columns", true, 1, {{{-120, 0}}}, 0, 3},
                      TWheelCase{"pixels sideways", true, 1, {{{-70, 0}, true}}, 0, 2}),
    [](const ::testing::TestParamInfo<TWheelCase>& info) {
        std::string name = info.param.Name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(DrawGridTest, ShrinkingBelowTheCurrentCell) {
    struct TCase {
        const char* Name;
        std::deque<bool> Answers;
        int Asked;  // times the new last row is proposed
    };
    const TCase cases[] = {
        {"accepted", {true}, 1},
        {"refused once, then accepted", {false, true}, 2},
        // Refused twice, the cell moves into the grid without a third request.
        {"refused twice", {false, false}, 2},
    };
    Show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        grid->SetRowCount(20);
        GoTo(3, 15);
        answers = c.Answers;
        grid->SetRowCount(10);
        EXPECT_EQ(log, TLog(c.Asked, TRequest{3, 9, 3, 15}));
        EXPECT_EQ(Current(), TCell(3, 9));
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(CurrentInView());
    }
}

TEST_F(DrawGridTest, RowCountChangesThatKeepTheCellAskNothing) {
    Show();
    GoTo(3, 5);
    grid->SetRowCount(10000);
    grid->SetRowCount(6);   // the current row is the new last one
    grid->SetRowCount(10);  // grows again
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Current(), TCell(3, 5));
}

TEST_F(DrawGridTest, ShrinkingBesideTheCurrentCell) {
    Show();
    GoTo(8, 2);
    refused = {{4, 2}};
    grid->SetColCount(5);
    EXPECT_EQ(log, TLog(2, TRequest{4, 2, 8, 2}));
    EXPECT_EQ(Current(), TCell(4, 2));
}

TEST_F(DrawGridTest, ThrowingSelectHandlerCountsAsRefused) {
    Show();
    GoTo(1, 1);
    const auto select = grid->OnSelectCell;
    grid->OnSelectCell = [](int, int, bool&) { throw std::runtime_error("no tile here"); };
    Click(4, 2);
    Key(Qt::Key_Down);
    EXPECT_EQ(Current(), TCell(1, 1));
    EXPECT_EQ(errors, (std::vector<std::string>(2, "no tile here")));

    // Called directly, the shrink lets the exception out to its caller, with the cell inside the grid.
    grid->OnSelectCell = select;
    grid->SetRowCount(20);
    GoTo(9, 19);
    grid->OnSelectCell = [](int, int, bool&) { throw std::runtime_error("no tile here"); };
    EXPECT_THROW(grid->SetRowCount(10), std::runtime_error);
    EXPECT_EQ(Current(), TCell(9, 9));

    // The grid goes on working afterwards.
    grid->OnSelectCell = select;
    Key(Qt::Key_Home, Qt::ControlModifier);
    Click(1, 1);
    EXPECT_EQ(Current(), TCell(1, 1));
}

// Fills every cell with a colour of its own, and records what is drawn where.
class DrawnGridTest : public DrawGridTest {
protected:
    static QColor CellColor(int col, int row) { return QColor(20 + col * 20, 20 + (row % 10) * 20, 77); }

    void SetUp() override {
        DrawGridTest::SetUp();
        grid->OnDrawCell = [this](int col, int row, QPainter& canvas, const QRect& rect) {
            drawn.insert({col, row});
            if (rect != grid->CellRect(col, row)) wrongRects.push_back({col, row});
            canvas.fillRect(rect, CellColor(col, row));
        };
    }

    // Cells that a repaint of the whole viewport must draw: those it shows at least in part.
    std::set<TCell> VisibleCells() const {
        std::set<TCell> cells;
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int col = 0; col < grid->ColCount(); ++col)
                if (grid->CellRect(col, row).intersects(View()->rect())) cells.insert({col, row});
        return cells;
    }

    QImage Grab() {
        drawn.clear();
        return View()->grab().toImage();
    }

    std::set<TCell> drawn;
    std::vector<TCell> wrongRects;
};

TEST_F(DrawnGridTest, RepaintDrawsOnlyTheVisibleCells) {
    grid->SetRowCount(10000);
    Show();
    Grab();
    const std::set<TCell> top = VisibleCells();
    EXPECT_EQ(drawn, top);
    // The viewport holds a few rows; a repaint is bounded by them, not by the sheet.
    EXPECT_LE(drawn.size(), 10u * 6u);

    Key(Qt::Key_End, Qt::ControlModifier);
    Grab();
    EXPECT_EQ(drawn, VisibleCells());
    EXPECT_TRUE(drawn.contains({9, 9999}));
    EXPECT_FALSE(drawn.contains({0, 0}));
    EXPECT_LE(drawn.size(), top.size());
    EXPECT_TRUE(wrongRects.empty());
}

TEST_F(DrawnGridTest, CellsSitOnAPitchOfThirtyThree) {
    Show();
    EXPECT_EQ(grid->DefaultColWidth(), 32);
    EXPECT_EQ(grid->DefaultRowHeight(), 32);
    EXPECT_EQ(grid->CellRect(0, 0), QRect(0, 0, 32, 32));
    EXPECT_EQ(grid->CellRect(2, 1), QRect(66, 33, 32, 32));
    EXPECT_TRUE(grid->CellRect(10, 0).isEmpty());
    EXPECT_TRUE(grid->CellRect(0, 10).isEmpty());
    EXPECT_TRUE(grid->CellRect(-1, 0).isEmpty());

    // Along the first row and down the first column: cell pixels in the cell's colour, and one line
    // pixel of one colour, not a cell's, after every cell.
    const QImage image = Grab();
    const QRgb line = image.pixel(32, 5);
    const int width = std::min(image.width(), 10 * 33);
    const int height = std::min(image.height(), 10 * 33);
    for (int x = 0; x < width; ++x) {
        SCOPED_TRACE(x);
        if (x % 33 == 32)
            EXPECT_EQ(image.pixel(x, 5), line);
        else
            EXPECT_EQ(image.pixel(x, 5), CellColor(x / 33, 0).rgb());
    }
    for (int y = 0; y < height; ++y) {
        SCOPED_TRACE(y);
        if (y % 33 == 32)
            EXPECT_EQ(image.pixel(5, y), line);
        else
            EXPECT_EQ(image.pixel(5, y), CellColor(0, y / 33).rgb());
    }

    // Scrolled, the same cells move by whole pitches.
    grid->SetRowCount(100);
    GoTo(0, 50);
    const int top = grid->TopRow();
    ASSERT_GT(top, 0);
    EXPECT_EQ(grid->CellRect(1, top), QRect(33, 0, 32, 32));
    EXPECT_EQ(Grab().pixel(40, 5), CellColor(1, top).rgb());
}

TEST_F(DrawnGridTest, BackgroundIsPaintedBeforeTheCell) {
    grid->OnDrawCell = [](int, int, QPainter& canvas, const QRect& rect) {
        canvas.fillRect(rect.x(), rect.y(), 16, 32, Qt::red);
    };
    Show();
    const QImage image = Grab();
    const QRect cell = grid->CellRect(1, 1);
    EXPECT_EQ(image.pixel(cell.left(), cell.top()), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(cell.right(), cell.bottom()), grid->palette().color(QPalette::Button).rgb());
}

TEST_F(DrawnGridTest, FocusRectangleOnlyWithFocus) {
    Show();
    GoTo(2, 1);
    Focus(other);
    const QImage without = Grab();
    Focus(grid);
    const QImage with = Grab();

    // The mark lies on the border of the current cell and nowhere else.
    const QRect cell = grid->CellRect(2, 1);
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y)) continue;
            ++changed;
            const bool onBorder = cell.contains(x, y) && !cell.adjusted(1, 1, -1, -1).contains(x, y);
            EXPECT_TRUE(onBorder) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 16);

    // The mark follows the current cell.
    Key(Qt::Key_Right);
    const QImage moved = Grab();
    EXPECT_EQ(moved.pixel(cell.left(), cell.top()), CellColor(2, 1).rgb());
    const QRect next = grid->CellRect(3, 1);
    EXPECT_NE(moved.pixel(next.left(), next.top()), CellColor(3, 1).rgb());
}

TEST_F(DrawnGridTest, ThrowingDrawHandlerIsReported) {
    grid->OnDrawCell = [](int, int, QPainter&, const QRect&) { throw std::runtime_error("sheet gone"); };
    Show();
    QCoreApplication::processEvents();
    errors.clear();
    Grab();
    EXPECT_TRUE(errors.empty());  // not from inside the paint
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, std::vector<std::string>{"sheet gone"});
}

// A row handler that draws the cells the way the cell handler does, and puts another colour on the lines
// between them, which the grid must draw over. Odd rows it leaves to the cell handler.
TEST_F(DrawnGridTest, RowsDrawnAtOnceLookAsCellsDrawnOneByOne) {
    grid->SetRowCount(100);
    Show();
    std::set<int> rowsDrawn;
    const auto rowHandler = [&](int row, int firstCol, int lastCol, QPainter& canvas, const QRect& firstCell,
                                int pitchX) {
        if (row % 2) return false;
        rowsDrawn.insert(row);
        canvas.fillRect(firstCell.left(), firstCell.top(), (lastCol - firstCol + 1) * pitchX, firstCell.height(),
                        Qt::magenta);
        for (int col = firstCol; col <= lastCol; ++col)
            canvas.fillRect(firstCell.translated((col - firstCol) * pitchX, 0), CellColor(col, row));
        return true;
    };
    for (const int zoom : {1, 2, 3}) {
        for (const bool marked : {false, true}) {
            SCOPED_TRACE(std::to_string(zoom) + (marked ? " with selection, outline and focus" : ""));
            grid->SetZoom(zoom);
            grid->SetOutlineCurrent(false);
            GoTo(1, 2);
            Focus(other);
            if (marked) {
                QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(3, 2));
                QTest::mouseClick(View(), Qt::LeftButton, Qt::ControlModifier, Center(2, 3));
                Focus(grid);
            }
            grid->OnDrawRow = nullptr;
            const QImage cells = Grab();
            grid->OnDrawRow = rowHandler;
            rowsDrawn.clear();
            const QImage rows = Grab();
            EXPECT_EQ(rows, cells);
            // The row handler drew the even rows in view, the cell handler the cells of the odd ones.
            std::set<int> evenRows;
            std::set<TCell> oddCells;
            for (const TCell& cell : VisibleCells()) {
                if (cell.second % 2)
                    oddCells.insert(cell);
                else
                    evenRows.insert(cell.second);
            }
            EXPECT_FALSE(evenRows.empty());
            EXPECT_FALSE(oddCells.empty());
            EXPECT_EQ(rowsDrawn, evenRows);
            EXPECT_EQ(drawn, oddCells);
            if (marked) {
                grid->SetOutlineCurrent(true);
                grid->OnDrawRow = nullptr;
                const QImage outlined = Grab();
                grid->OnDrawRow = rowHandler;
                EXPECT_EQ(Grab(), outlined);
                EXPECT_NE(outlined, cells);
            }
        }
    }
    QCoreApplication::processEvents();
    errors.clear();
    grid->OnDrawRow = [](int, int, int, QPainter&, const QRect&, int) -> bool { throw std::runtime_error("row gone"); };
    Grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, std::vector<std::string>{"row gone"});
}

using TCells = std::vector<int>;

// Cells numbered col + row * 10, as the grid numbers them.
TCell At(int n) { return {n % 10, n / 10}; }

class SelectionTest;

// One user action on a grid whose current cell is 12 and only it is selected, and what it leaves.
struct TSelectCase {
    const char* Name;
    std::function<void(SelectionTest&)> Act;
    TLog Asked;
    TCell After;
    TCells Selected;
    int Changes;  // selection changes reported to the owner
};

class SelectionTest : public DrawGridTest, public ::testing::WithParamInterface<TSelectCase> {
public:
    void Press(int n, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(View(), Qt::LeftButton, modifiers, Center(n % 10, n / 10));
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Key(key, modifiers); }
    void Turn(int delta) { Wheel(delta); }
    void Refuse(int n) { refused = {At(n)}; }
};

void PrintTo(const TSelectCase& c, std::ostream* out) { *out << c.Name; }

TEST_P(SelectionTest, ActionsOnTheSelection) {
    const TSelectCase& c = GetParam();
    Show();
    GoTo(2, 1);
    selections.clear();
    c.Act(*this);
    EXPECT_EQ(log, c.Asked);
    EXPECT_EQ(Current(), c.After);
    EXPECT_EQ(grid->Selection(), c.Selected);
    EXPECT_EQ(grid->SelectedCount(), int(c.Selected.size()));
    EXPECT_EQ(int(selections.size()), c.Changes);
    if (!selections.empty()) {
        EXPECT_EQ(selections.back(), c.Selected);
    }
    for (int n = 0; n < 100; ++n) {
        const bool selected = std::find(c.Selected.begin(), c.Selected.end(), n) != c.Selected.end();
        EXPECT_EQ(grid->IsSelected(n % 10, n / 10), selected) << n;
    }
}

const auto Shift = Qt::ShiftModifier;
const auto Ctrl = Qt::ControlModifier;
using T = SelectionTest;

const TSelectCase SelectCases[] = {
    {"shift click forward runs in tile order across rows",
     [](T& t) { t.Press(25, Shift); },
     {{5, 2, 2, 1}},
     {5, 2},
     {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
     1},
    {"shift click backward", [](T& t) { t.Press(9, Shift); }, {{9, 0, 2, 1}}, {9, 0}, {9, 10, 11, 12}, 1},
    // The range keeps its start: a second Shift click replaces the first range.
    {"second shift click keeps the start",
     [](T& t) {
         t.Press(15, Shift);
         t.Press(10, Shift);
     },
     {{5, 1, 2, 1}, {0, 1, 5, 1}},
     {0, 1},
     {10, 11, 12},
     2},
    {"shift click on the current cell", [](T& t) { t.Press(12, Shift); }, {{2, 1, 2, 1}}, {2, 1}, {12}, 1},
    {"shift with the arrow keys",
     [](T& t) {
         t.Press(Qt::Key_Right, Shift);
         t.Press(Qt::Key_Right, Shift);
         t.Press(Qt::Key_Down, Shift);
     },
     {{3, 1, 2, 1}, {4, 1, 3, 1}, {4, 2, 4, 1}},
     {4, 2},
     {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
     3},
    {"shift keys back over the start",
     [](T& t) {
         t.Press(Qt::Key_Right, Shift);
         t.Press(Qt::Key_Up, Shift);
     },
     {{3, 1, 2, 1}, {3, 0, 3, 1}},
     {3, 0},
     {3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
     2},
    {"shift end then shift home",
     [](T& t) {
         t.Press(Qt::Key_End, Shift);
         t.Press(Qt::Key_Home, Shift);
     },
     {{9, 1, 2, 1}, {0, 1, 9, 1}},
     {0, 1},
     {10, 11, 12},
     2},
    {"a plain key after a range goes back to one cell",
     [](T& t) {
         t.Press(Qt::Key_Down, Shift);
         t.Press(Qt::Key_Left);
     },
     {{2, 2, 2, 1}, {1, 2, 2, 2}},
     {1, 2},
     {21},
     2},
    {"a plain click after a range goes back to one cell",
     [](T& t) {
         t.Press(15, Shift);
         t.Press(14);
     },
     {{5, 1, 2, 1}, {4, 1, 5, 1}},
     {4, 1},
     {14},
     2},
    {"the wheel keeps the range",
     [](T& t) {
         t.Press(15, Shift);
         t.Turn(-120);
         t.Turn(120);
     },
     {{5, 1, 2, 1}},
     {5, 1},
     {12, 13, 14, 15},
     1},
    {"ctrl click adds cells",
     [](T& t) {
         t.Press(40, Ctrl);
         t.Press(3, Ctrl);
     },
     {{0, 4, 2, 1}, {3, 0, 0, 4}},
     {3, 0},
     {3, 12, 40},
     2},
    // Taking out a cell that is not current asks nothing.
    {"ctrl click takes out a cell",
     [](T& t) {
         t.Press(40, Ctrl);
         t.Press(3, Ctrl);
         t.Press(12, Ctrl);
     },
     {{0, 4, 2, 1}, {3, 0, 0, 4}},
     {3, 0},
     {3, 40},
     3},
    // The current cell hands over to the next selected one, which is asked like any other.
    {"ctrl click takes out the current cell",
     [](T& t) {
         t.Press(40, Ctrl);
         t.Press(3, Ctrl);
         t.Press(3, Ctrl);
     },
     {{0, 4, 2, 1}, {3, 0, 0, 4}, {2, 1, 3, 0}},
     {2, 1},
     {12, 40},
     3},
    {"ctrl click takes out the last selected cell",
     [](T& t) {
         t.Press(40, Ctrl);
         t.Press(40, Ctrl);
     },
     {{0, 4, 2, 1}, {2, 1, 0, 4}},
     {2, 1},
     {12},
     2},
    // The only selected cell stays: Ctrl on it is a plain press.
    {"ctrl click on the only cell", [](T& t) { t.Press(12, Ctrl); }, {{2, 1, 2, 1}}, {2, 1}, {12}, 1},
    {"shift click after ctrl clicks starts at the last one",
     [](T& t) {
         t.Press(40, Ctrl);
         t.Press(43, Shift);
     },
     {{0, 4, 2, 1}, {3, 4, 0, 4}},
     {3, 4},
     {40, 41, 42, 43},
     2},
    {"refused shift click changes nothing",
     [](T& t) {
         t.Refuse(30);
         t.Press(30, Shift);
     },
     {{0, 3, 2, 1}},
     {2, 1},
     {12},
     0},
    {"refused ctrl click changes nothing",
     [](T& t) {
         t.Press(13, Shift);
         t.Refuse(30);
         t.Press(30, Ctrl);
     },
     {{3, 1, 2, 1}, {0, 3, 3, 1}},
     {3, 1},
     {12, 13},
     1},
    {"refused plain click keeps the range",
     [](T& t) {
         t.Press(14, Shift);
         t.Refuse(30);
         t.Press(30);
     },
     {{4, 1, 2, 1}, {0, 3, 4, 1}},
     {4, 1},
     {12, 13, 14},
     1},
    // Refusing the cell that would take over keeps the current cell selected.
    {"refused heir keeps the current cell",
     [](T& t) {
         t.Press(13, Shift);
         t.Refuse(12);
         t.Press(13, Ctrl);
     },
     {{3, 1, 2, 1}, {2, 1, 3, 1}},
     {3, 1},
     {12, 13},
     1},
};

INSTANTIATE_TEST_SUITE_P(Grid, SelectionTest, ::testing::ValuesIn(SelectCases),
                         [](const ::testing::TestParamInfo<TSelectCase>& info) {
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Shift with the button held drags the range along; Ctrl with it adds every cell passed.
TEST_F(DrawGridTest, DragsWithShiftOrCtrl) {
    Show();
    GoTo(2, 1);
    QTest::mousePress(View(), Qt::LeftButton, Qt::ShiftModifier, Center(4, 1));
    QTest::mouseMove(View(), Center(5, 1));
    QTest::mouseMove(View(), Center(1, 2));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::ShiftModifier, Center(1, 2));
    EXPECT_EQ(grid->Selection(), (TCells{12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));

    QTest::mousePress(View(), Qt::LeftButton, Qt::ControlModifier, Center(0, 3));
    QTest::mouseMove(View(), Center(2, 3));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::ControlModifier, Center(2, 3));
    EXPECT_EQ(grid->Selection(), (TCells{12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 30, 32}));
    EXPECT_EQ(Current(), TCell(2, 3));
}

// A change of the counts renumbers or drops cells: only the current one stays selected.
TEST_F(DrawGridTest, CountChangesLeaveOnlyTheCurrentCellSelected) {
    Show();
    GoTo(2, 1);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(5, 3));
    ASSERT_EQ(grid->SelectedCount(), 24);
    grid->SetRowCount(20);
    EXPECT_EQ(grid->Selection(), TCells{35});

    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(1, 3));
    ASSERT_EQ(grid->SelectedCount(), 5);
    grid->SetColCount(8);
    EXPECT_EQ(grid->Selection(), TCells{3 * 8 + 1});
    grid->SelectCurrentOnly();
    EXPECT_EQ(grid->Selection(), TCells{3 * 8 + 1});
}

// Several selected cells carry a mark that keeps the cell's own pixels apart; one cell alone has none.
TEST_F(DrawnGridTest, SeveralSelectedCellsAreMarked) {
    Show();
    Focus(other);
    GoTo(2, 1);
    const QImage single = Grab();
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(4, 1));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ControlModifier, Center(7, 3));
    Focus(other);  // the marks show without the focus too
    const QImage several = Grab();

    const std::set<TCell> selected = {{2, 1}, {3, 1}, {4, 1}, {7, 3}};
    std::set<QRgb> centres;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 10; ++col) {
            SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
            const QRect cell = grid->CellRect(col, row);
            EXPECT_EQ(single.pixel(cell.center()), CellColor(col, row).rgb());
            const QRgb centre = several.pixel(cell.center());
            if (!selected.contains({col, row})) {
                EXPECT_EQ(centre, CellColor(col, row).rgb());
                continue;
            }
            // Tinted, yet near the cell's own colour and apart from the other marked cells.
            EXPECT_NE(centre, CellColor(col, row).rgb());
            const QColor own = CellColor(col, row);
            const QColor seen = QColor::fromRgb(centre);
            EXPECT_LT(std::abs(seen.red() - own.red()) + std::abs(seen.green() - own.green()) +
                          std::abs(seen.blue() - own.blue()),
                      200);
            EXPECT_TRUE(centres.insert(centre).second);
            EXPECT_NE(several.pixel(cell.topLeft()), several.pixel(cell.center()));
        }
    }

    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, Center(3, 1));
    Focus(other);
    const QImage back = Grab();
    const QRect cell = grid->CellRect(7, 3);
    EXPECT_EQ(back.pixel(cell.center()), CellColor(7, 3).rgb());
    EXPECT_EQ(back.pixel(grid->CellRect(3, 1).topLeft()), CellColor(3, 1).rgb());
}

}  // namespace

namespace {

// A selection made for the owner: the first cell is asked for like a press on it, and only a taken one
// makes the cells the selection, shown in view and reported once.
TEST_F(DrawGridTest, SelectCellsAsksForTheFirstCell) {
    Show();
    GoTo(2, 1);
    selections.clear();
    EXPECT_FALSE(grid->SelectCells({}));
    EXPECT_TRUE(log.empty());

    refused = {{5, 8}};
    EXPECT_FALSE(grid->SelectCells({85, 86, 90}));
    EXPECT_EQ(log, (TLog{{5, 8, 2, 1}}));
    EXPECT_EQ(Current(), TCell(2, 1));
    EXPECT_EQ(grid->Selection(), std::vector<int>{12});
    EXPECT_TRUE(selections.empty());

    log.clear();
    EXPECT_TRUE(grid->SelectCells({93, 95, 99}));
    EXPECT_EQ(log, (TLog{{3, 9, 2, 1}}));
    EXPECT_EQ(Current(), TCell(3, 9));
    EXPECT_TRUE(CurrentInView());
    EXPECT_EQ(grid->Selection(), (std::vector<int>{93, 95, 99}));
    EXPECT_EQ(selections, (std::vector<std::vector<int>>{{93, 95, 99}}));
    // A Shift press ranges from the first cell, as from a cell pressed last.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(5, 9));
    EXPECT_EQ(grid->Selection(), (std::vector<int>{93, 94, 95}));
}

// The owner names each cell's tooltip.
TEST_F(DrawGridTest, TooltipsComeFromTheOwner) {
    Show();
    grid->OnCellHint = [](int col, int row) { return row == 0 ? QStringLiteral("cell %1").arg(col) : QString(); };
    const auto hint = [&](const QPoint& at) {
        QHelpEvent event(QEvent::ToolTip, at, View()->mapToGlobal(at));
        QApplication::sendEvent(View(), &event);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(hint(Center(3, 0)), "cell 3");
    EXPECT_EQ(hint(Center(4, 0)), "cell 4");
}

}  // namespace

namespace {

// Cells, lines, scroll ranges and the owner's canvas at every zoom.
TEST_F(DrawGridTest, ZoomScalesTheCellsNotTheLines) {
    std::vector<int> told;
    QObject::connect(grid, &TDrawGrid::ZoomChanged, [&](int zoom) { told.push_back(zoom); });
    grid->SetRowCount(100);
    Show();
    EXPECT_EQ(grid->Zoom(), 1);
    for (int zoom = TDrawGrid::MinZoom; zoom <= TDrawGrid::MaxZoom; ++zoom) {
        SCOPED_TRACE(zoom);
        grid->SetZoom(zoom);
        const int pitch = 32 * zoom + 1;
        EXPECT_EQ(grid->CellRect(0, 0), QRect(0, 0, 32 * zoom, 32 * zoom));
        EXPECT_EQ(grid->CellRect(2, 1), QRect(2 * pitch, pitch, 32 * zoom, 32 * zoom));
        EXPECT_EQ(grid->verticalScrollBar()->maximum(), 100 - std::max(1, (View()->height() + 1) / pitch));
        int col = -1, row = -1;
        ASSERT_TRUE(grid->MouseToCell(QPoint(pitch + 32 * zoom - 1, pitch - 1), col, row));
        EXPECT_EQ(TCell(col, row), TCell(1, 0));
    }
    EXPECT_EQ(told, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    told.clear();
    grid->SetZoom(8);
    grid->SetZoom(99);
    EXPECT_TRUE(told.empty());
    grid->SetZoom(-3);
    EXPECT_EQ(grid->Zoom(), 1);
    EXPECT_EQ(told, std::vector<int>{1});
}

// Zooming from the menu or the keys keeps a current cell that was on screen, even in part, in full view at
// every step, up and down; one scrolled out of view leaves the view where the zoom puts it.
TEST_F(DrawGridTest, ZoomKeepsTheCurrentCellInView) {
    // Room for a whole cell at the largest zoom, as in a maximised window.
    window.resize(1400, 1000);
    grid->setGeometry(8, 8, 1300, 900);
    grid->SetRowCount(200);
    Show();
    GoTo(4, 73);
    // Scroll so that the current row is the last one, cut by the viewport's edge.
    const int rows = FullRows();
    grid->verticalScrollBar()->setValue(73 - rows);
    const QRect cut = grid->CellRect(4, 73);
    ASSERT_TRUE(View()->rect().intersects(cut));
    ASSERT_FALSE(View()->rect().contains(cut));
    for (int zoom : {2, 3, 4, 8, 5, 1}) {
        SCOPED_TRACE(zoom);
        grid->SetZoom(zoom);
        EXPECT_TRUE(CurrentInView());
    }
    grid->verticalScrollBar()->setValue(0);
    ASSERT_FALSE(View()->rect().intersects(grid->CellRect(4, 73)));
    grid->SetZoom(2);
    EXPECT_EQ(grid->TopRow(), 0);
    EXPECT_EQ(TCell(grid->Col(), grid->Row()), TCell(4, 73));
}

// A 32 x 32 picture of one-pixel checks, drawn as the editor draws a tile, comes out in blocks of
// zoom x zoom pixels of the two colours only, with one line pixel between cells.
TEST_F(DrawGridTest, ZoomedCellsArePixelBlocksWithoutSmoothing) {
    QImage checks(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) checks.setPixel(x, y, (x + y) % 2 ? qRgb(250, 10, 10) : qRgb(10, 10, 250));
    std::vector<QRect> rects;
    grid->OnDrawCell = [&](int, int, QPainter& canvas, const QRect& rect) {
        rects.push_back(rect);
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(rect.topLeft(), checks);
    };
    Show();
    Focus(other);  // no focus rectangle over the pixels
    for (int zoom : {2, 3, 8}) {
        SCOPED_TRACE(zoom);
        grid->SetZoom(zoom);
        rects.clear();
        const QImage shot = View()->grab().toImage();
        const QRect cell = grid->CellRect(0, 0);
        ASSERT_FALSE(rects.empty());
        EXPECT_EQ(rects.front(), QRect(cell.topLeft(), QSize(32, 32)));
        int wrong = 0;
        for (int y = 0; y < std::min(cell.height(), shot.height()); ++y)
            for (int x = 0; x < cell.width(); ++x) wrong += shot.pixel(x, y) != checks.pixel(x / zoom, y / zoom);
        EXPECT_EQ(wrong, 0);
        EXPECT_NE(shot.pixel(cell.right() + 1, 0), checks.pixel(0, 0));
        EXPECT_NE(shot.pixel(cell.right() + 1, 0), checks.pixel(1, 0));
        EXPECT_EQ(shot.pixel(cell.right() + 2, 0), checks.pixel(0, 0));
    }
}

// Ctrl with the wheel zooms by a step a notch and keeps the cell under the pointer where it is; the
// current cell and the selection stay, and the owner is asked nothing.
TEST_F(DrawGridTest, CtrlWheelZoomsAroundThePointer) {
    std::vector<int> told;
    QObject::connect(grid, &TDrawGrid::ZoomChanged, [&](int zoom) { told.push_back(zoom); });
    grid->SetRowCount(100);
    grid->SetColCount(30);
    Show();
    GoTo(3, 41);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(5, 41));
    log.clear();
    const QPoint pointer = Center(4, grid->TopRow() + 1);
    const TCell under(4, grid->TopRow() + 1);
    const auto cellAt = [&] {
        int col = -1, row = -1;
        grid->MouseToCell(pointer, col, row);
        return TCell(col, row);
    };
    const auto zoomBy = [&](int angle) { Wheel({}, {0, angle}, Qt::ControlModifier, pointer); };
    zoomBy(120);
    EXPECT_EQ(grid->Zoom(), 2);
    EXPECT_EQ(cellAt(), under);
    zoomBy(240);
    EXPECT_EQ(grid->Zoom(), 4);
    EXPECT_EQ(cellAt(), under);
    zoomBy(60);  // half a notch waits for the other half
    EXPECT_EQ(grid->Zoom(), 4);
    zoomBy(60);
    EXPECT_EQ(grid->Zoom(), 5);
    zoomBy(120 * 10);
    EXPECT_EQ(grid->Zoom(), 8);
    zoomBy(-120 * 7);
    EXPECT_EQ(grid->Zoom(), 1);
    EXPECT_EQ(cellAt(), under);
    EXPECT_EQ(told, (std::vector<int>{2, 4, 5, 8, 1}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Current(), TCell(5, 41));
    EXPECT_EQ(grid->Selection(), (std::vector<int>{3 + 41 * 30, 4 + 41 * 30, 5 + 41 * 30}));
}

// Presses, Shift and Ctrl, drags and tooltips find their cells at every zoom.
TEST_F(DrawGridTest, MouseAndTooltipsAtEveryZoom) {
    grid->OnCellHint = [](int col, int row) { return QStringLiteral("%1,%2").arg(col).arg(row); };
    // Room for three cells across and two down at the largest zoom.
    window.resize(900, 700);
    grid->setGeometry(8, 8, 880, 680);
    Show();
    for (int zoom = TDrawGrid::MinZoom; zoom <= TDrawGrid::MaxZoom; ++zoom) {
        SCOPED_TRACE(zoom);
        grid->SetZoom(zoom);
        GoTo(0, 0);
        // The last pixel of cell 1,0 and the first of 0,1.
        const QPoint end = grid->CellRect(1, 0).bottomRight();
        QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, end);
        QTest::mouseClick(View(), Qt::LeftButton, Qt::ControlModifier, grid->CellRect(0, 1).topLeft());
        EXPECT_EQ(log, (TLog{{1, 0, 0, 0}, {0, 1, 1, 0}}));
        EXPECT_EQ(grid->Selection(), (std::vector<int>{1, 10}));
        QHelpEvent help(QEvent::ToolTip, end, View()->mapToGlobal(end));
        QApplication::sendEvent(View(), &help);
        EXPECT_EQ(QToolTip::text(), QStringLiteral("1,0"));
        log.clear();
        const QPoint next = grid->CellRect(2, 0).topLeft();
        QTest::mousePress(View(), Qt::LeftButton, Qt::ShiftModifier, Center(0, 0));
        QTest::mouseMove(View(), next);
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::ShiftModifier, next);
        EXPECT_EQ(log, (TLog{{0, 0, 0, 1}, {2, 0, 0, 0}}));
        EXPECT_EQ(grid->Selection(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
}

// The outline: two solid rings, a black one around a yellow one, a pixel each per zoom step, round the
// current cell, with the focus or without; off, the focus rectangle is the only mark.
TEST_F(DrawGridTest, OutlineOfTheCurrentCell) {
    const QRgb tile = qRgb(0, 0, 0);
    grid->OnDrawCell = [&](int, int, QPainter& canvas, const QRect& rect) { canvas.fillRect(rect, QColor(tile)); };
    Show();
    GoTo(2, 1);
    Focus(other);
    EXPECT_FALSE(grid->OutlineCurrent());
    const QImage plain = View()->grab().toImage();
    EXPECT_EQ(plain.pixel(grid->CellRect(2, 1).topLeft()), tile);

    grid->SetOutlineCurrent(true);
    for (int zoom : {1, 3}) {
        for (bool focused : {false, true}) {
            SCOPED_TRACE(std::to_string(zoom) + (focused ? " with the focus" : " without"));
            grid->SetZoom(zoom);
            Focus(focused ? static_cast<QWidget*>(grid) : other);
            const QImage shot = View()->grab().toImage();
            const QRect cell = grid->CellRect(2, 1);
            for (int i = 0; i < cell.width() / 2; ++i) {
                const QRgb want = i < zoom ? qRgb(0, 0, 0) : i < 2 * zoom ? qRgb(255, 216, 0) : tile;
                EXPECT_EQ(shot.pixel(cell.left() + i, cell.center().y()), want) << i;
                EXPECT_EQ(shot.pixel(cell.center().x(), cell.bottom() - i), want) << i;
            }
            // Every other cell shows its tile alone.
            const QRect next = grid->CellRect(3, 1);
            EXPECT_EQ(shot.pixel(next.left() + zoom, next.center().y()), tile);
        }
    }
    Key(Qt::Key_Right);
    const QImage moved = View()->grab().toImage();
    EXPECT_EQ(moved.pixel(grid->CellRect(2, 1).topLeft() + QPoint(4, 4)), tile);
    EXPECT_EQ(moved.pixel(grid->CellRect(3, 1).topLeft() + QPoint(4, 4)), qRgb(255, 216, 0));
}

}  // namespace

namespace {

// The grid is a table of its cells for a screen reader: each named by its tooltip, selected and focused as
// the grid has it. (The focus events need the desktop's accessibility bus: tests/drawgrid/atspi_test.py.)
TEST_F(DrawGridTest, CellsForAssistiveTechnology) {
    grid->OnCellHint = [](int col, int row) {
        return row < 5 ? QStringLiteral("編號 %1").arg(col + row * 10) : QString();
    };
    Show();
    Focus(grid);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->rowCount(), 10);
    EXPECT_EQ(cells->columnCount(), 10);
    EXPECT_EQ(table->childCount(), 100);

    QAccessibleInterface* cell = cells->cellAt(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("編號 12"));
    QAccessibleInterface* low = cells->cellAt(7, 0);
    EXPECT_EQ(low->text(QAccessible::Name), QString());
    EXPECT_EQ(cell, table->child(12));
    EXPECT_EQ(table->indexOfChild(cell), 12);
    EXPECT_EQ(cell->parent(), table);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 2);
    EXPECT_EQ(cell->rect(), QRect(View()->mapToGlobal(grid->CellRect(2, 1).topLeft()), QSize(32, 32)));
    EXPECT_EQ(table->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    EXPECT_EQ(cells->cellAt(10, 0), nullptr);
    EXPECT_EQ(table->child(100), nullptr);

    // The focus follows the current cell, also past a refused one.
    EXPECT_EQ(table->focusChild(), cells->cellAt(0, 0));
    GoTo(2, 1);
    EXPECT_TRUE(cell->state().focused);
    EXPECT_EQ(table->focusChild(), cell);
    refused = {{3, 1}};
    Key(Qt::Key_Right);
    EXPECT_EQ(table->focusChild(), cell);

    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Center(5, 1));
    EXPECT_EQ(table->focusChild(), cells->cellAt(1, 5));
    EXPECT_EQ(cells->selectedCellCount(), 4);
    EXPECT_TRUE(cell->state().selected);
    EXPECT_FALSE(cell->state().focused);
    EXPECT_FALSE(cells->cellAt(1, 6)->state().selected);
    EXPECT_EQ(cells->selectedCells().front(), cell);

    // Without the focus no cell has it; scrolled out of view a cell is off the screen.
    Focus(other);
    EXPECT_FALSE(cells->cellAt(1, 5)->state().focused);
    EXPECT_EQ(table->focusChild(), nullptr);
    grid->SetRowCount(100);
    EXPECT_TRUE(cells->cellAt(90, 0)->state().offscreen);
    EXPECT_FALSE(cell->state().offscreen);
    grid->SetRowCount(5);
    // A cell that the grid no longer has is no longer valid.
    EXPECT_FALSE(low->isValid());
    EXPECT_EQ(cells->cellAt(7, 0), nullptr);
    EXPECT_TRUE(cell->isValid());
}

}  // namespace
