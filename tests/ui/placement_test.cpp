// Where a window's frame goes on a screen that may be too small for its designed place.
#include <gtest/gtest.h>

#include "formstyle.h"

namespace {

TEST(FrameFit, KeepsTheDesignedPlaceWhereItFitsElseMovesTheLeast) {
    const QRect screen(0, 0, 640, 512);
    struct TCase {
        const char* Name;
        QRect Frame;
        QPoint Expected;
    } cases[] = {
        {"fits", {197, 176, 400, 300}, {197, 176}},
        {"touches the far corner", {240, 212, 400, 300}, {240, 212}},
        {"over the bottom", {197, 176, 400, 400}, {197, 112}},
        {"over the right", {300, 10, 400, 300}, {240, 10}},
        {"over both", {600, 500, 100, 100}, {540, 412}},
        {"left of and above", {-30, -5, 100, 100}, {0, 0}},
        {"wider than the screen", {100, 10, 700, 100}, {0, 10}},
        {"taller than the screen", {10, 100, 100, 600}, {10, 0}},
    };
    for (const TCase& c : cases) EXPECT_EQ(FitFrame(c.Frame, screen), c.Expected) << c.Name;
    // An area that does not start at the origin: a panel on the left and one at the top.
    EXPECT_EQ(FitFrame({0, 0, 100, 100}, {48, 24, 592, 488}), QPoint(48, 24));
    EXPECT_EQ(FitFrame({600, 450, 100, 100}, {48, 24, 592, 488}), QPoint(540, 412));
}

}  // namespace
