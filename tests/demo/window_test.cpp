// The demo window on the offscreen platform: its layout, its picture, and the three buttons clicked as
// a person would, in any order.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <map>
#include <memory>
#include <set>

#include "Unit1Form.h"
#include "formstyle.h"
#include "bitmap.h"
#include "canvas.h"
#include "draw_helpers.h"
#include "imagecontrol.h"
#include "picture.h"

namespace {

// Entry 3 of the picture's table, stored blue, green, red as 0, 0, 132.
const TColor Ground = RGB(132, 0, 0);

// The top byte is widened before its shift, because 128 or more shifted by 24 does not fit a
// signed int. Indexing a span is unchecked, so the caller must know that four bytes follow at.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }

// The picture's table index at (x, y), read straight from the file bytes (rows stored bottom-up).
int IndexAt(int x, int y) { return PictureBmp()[1078 + std::size_t(31 - y) * 128 + std::size_t(x)]; }

// The picture's colours worked out from the file bytes, without our BMP reader.
std::vector<TColor> PictureColors() {
    // Two fixed offsets do the work: the colour table starts at 54, after a 14-byte file header
    // and a 40-byte info header, and the indexes start at 1078 = 54 + 256 * 4.
    const auto bytes = PictureBmp();
    std::vector<TColor> colors;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            // Index 3, for example, has its entry at 54 + 4 * 3 = 66.
            const std::size_t entry = 54 + 4 * std::size_t(IndexAt(x, y));
            // The file keeps blue first, so the three bytes are taken in reverse for RGB.
            colors.push_back(RGB(bytes[entry + 2], bytes[entry + 1], bytes[entry]));
        }
    return colors;
}

TEST(LuveskPicture, IsACompleteBmpWithTheDesignedHeaderAndTable) {
    const auto b = PictureBmp();
    // 1078 bytes of headers and table plus 128 * 32 one-byte pixels. It has to be an ASSERT: the
    // reads below do not check their bounds.
    ASSERT_EQ(b.size(), 5174u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 5174u);
    EXPECT_EQ(Le32(b, 6), 0u);
    EXPECT_EQ(Le32(b, 10), 1078u);
    // Pairs of byte offset and expected value. The height at 22 is positive, which in a BMP means
    // bottom-up rows, the order IndexAt relies on with its 31 - y.
    const std::pair<std::size_t, std::uint32_t> header32[] = {{14, 40},   {18, 128}, {22, 32}, {30, 0},
                                                              {34, 4096}, {46, 256}, {50, 256}};
    for (const auto& [at, value] : header32) EXPECT_EQ(Le32(b, at), value) << "header field at byte " << at;
    EXPECT_EQ(Le16(b, 26), 1);
    EXPECT_EQ(Le16(b, 28), 8);

    // Six colours of the picture, then white up to entry 255; the fourth byte of each entry is
    // compared too.
    const std::vector<TRGBQuad>& table = PictureTable();
    for (std::size_t i = 0; i < 256; ++i) {
        const TRGBQuad entry{b[54 + 4 * i], b[55 + 4 * i], b[56 + 4 * i], b[57 + 4 * i]};
        EXPECT_EQ(entry, table[i]) << "table entry " << i;
    }
}

TEST(LuveskPicture, ShowsFourFiguresInTwoByTwoBlocksOnTheGround) {
    for (const auto& [x, y] : {std::pair{0, 0}, {127, 0}, {0, 31}, {127, 31}}) EXPECT_EQ(IndexAt(x, y), 3);
    std::set<int> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            used.insert(IndexAt(x, y));
            // Clearing the lowest bit gives the top left pixel of the block: 5, 3 is compared with
            // 4, 2.
            EXPECT_EQ(IndexAt(x, y), IndexAt(x & ~1, y & ~1)) << "pixel " << x << "," << y << " leaves its 2 x 2 block";
        }
    // Equality works both ways: no index above 5 occurs, and none of the six is left unused.
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4, 5}));

    // The indexes of one 32 x 32 quarter, row by row. Mirrored reads each row from its right edge:
    // in quarter 1 the first x is 32 + 31 = 63.
    const auto quarter = [](int q, bool mirrored) {
        std::vector<int> indexes;
        for (int y = 0; y < 32; ++y)
            for (int i = 0; i < 32; ++i) indexes.push_back(IndexAt(q * 32 + (mirrored ? 31 - i : i), y));
        return indexes;
    };
    for (int q = 0; q < 4; ++q) {
        const auto indexes = quarter(q, false);
        // Over 100 of the 1024 pixels must differ from the ground, so that an empty quarter cannot
        // pass.
        EXPECT_GT(std::count_if(indexes.begin(), indexes.end(), [](int i) { return i != 3; }), 100) << "quarter " << q;
    }
    // Without this, a symmetrical figure would pass the mirror check below even if it were merely
    // copied.
    EXPECT_NE(quarter(2, false), quarter(1, false));
    EXPECT_EQ(quarter(2, false), quarter(1, true)) << "the third figure is the second facing the other way";
}

// Gives each test a newly made window, already exposed, with the global Form1 pointing at it.
// Tests reach the buttons by object name through Click, which sends a real mouse event.
class LuveskWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->show();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Comes before the fixture's members are destroyed, so Form1 never points at a deleted form.
    void TearDown() override { Form1 = nullptr; }

    QPushButton* Button(const char* name) { return form->findChild<QPushButton*>(name); }
    void Click(const char* name) {
        QPushButton* button = Button(name);
        // Ends only Click, not the test that called it; what matters here is that a null button is
        // never clicked.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(LuveskWindow, HasItsControlsWhereTheyWereDesigned) {
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "Form1");
    // The offscreen platform reports a frame, as a window manager does: the outer window is the designed one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry() == QRect(321, 362, 267, 228); }, 5000))
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(240, 240, 240));

    // The places are relative to the parent widget. Only buttons have their caption compared, so
    // the two images leave it empty.
    struct Control {
        QWidget* widget;
        const char* name;
        QRect place;
        QString caption;
    } controls[] = {
        {form->imgSrc, "imgSrc", {24, 24, 128, 32}, {}},
        {form->imgDst, "imgDst", {24, 72, 128, 32}, {}},
        {form->btnVCL, "btnVCL", {24, 160, 100, 26}, QStringLiteral("VCL 方法")},
        {form->btnNineSteps, "btnNineSteps", {144, 160, 100, 26}, QStringLiteral("九大步驟")},
        {form->btnNormal, "btnNormal", {24, 120, 100, 26}, QStringLiteral("一般貼圖")},
    };
    for (const Control& c : controls) {
        ASSERT_NE(c.widget, nullptr) << c.name;
        EXPECT_EQ(c.widget->objectName(), c.name);
        // The geometry below means a place in the window only if the form itself is the parent.
        EXPECT_EQ(c.widget->parentWidget(), form.get()) << c.name;
        EXPECT_EQ(c.widget->geometry(), c.place) << c.name;
        if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
            EXPECT_EQ(button->text(), c.caption);
        }
        EXPECT_EQ(c.widget->font().pixelSize(), 15) << c.name;
    }

    EXPECT_EQ(form->font(), FormFont());
    // Whichever Ming face is installed: it draws the captions' Chinese itself, at 15 pixels.
    const QFontInfo shown(form->btnNineSteps->font());
    EXPECT_EQ(shown.pixelSize(), 15);
    EXPECT_TRUE(QFontDatabase::writingSystems(shown.family()).contains(QFontDatabase::TraditionalChinese))
        << shown.family().toStdString();
    // With merging on, Qt may borrow a missing character from another font; turning it off makes
    // the check below speak for this family alone.
    QFont exact(shown.family());
    exact.setStyleStrategy(QFont::NoFontMerging);
    for (const QChar c : QStringLiteral("方法九大步驟一般貼圖")) EXPECT_TRUE(QFontMetrics(exact).inFont(c));

    // Tab order: VCL, nine steps, plain drawing, and round again.
    std::vector<QWidget*> order;
    // The focus chain is a ring, so collecting four stops shows the return to the first one as
    // well. Widgets that Tab does not reach are passed over.
    for (QWidget* w = form->btnVCL; order.size() < 4; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
    EXPECT_EQ(order, (std::vector<QWidget*>{form->btnVCL, form->btnNineSteps, form->btnNormal, form->btnVCL}));
}

// Where a window manager frames the window (tests/support/xserver.sh), the frame is the designed outer
// window: 267 x 228 at 321, 362.
TEST_F(LuveskWindow, OuterFrameHasTheDesignedPlaceAndSize) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs a window manager";
    // Until the window manager has added its frame, both rectangles are the same. Waiting for them
    // to differ separates a missing frame from one in the wrong place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry() != form->geometry(); }, 10000)) << "no frame";
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry() == QRect(321, 362, 267, 228); }, 10000))
        << "frame " << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    // The frame must not shift the contents, whose coordinates count from the inner window.
    EXPECT_EQ(form->imgSrc->geometry(), QRect(24, 24, 128, 32));
}

TEST_F(LuveskWindow, StartsWithThePictureAndAnEmptyImage) {
    ASSERT_NE(form->imgSrc->Picture(), nullptr);
    EXPECT_EQ(Colors(*form->imgSrc->Picture()), PictureColors());
    EXPECT_FALSE(form->imgSrc->Picture()->Transparent);
    // No bitmap exists yet; the first request for the canvas makes it, as the next test shows.
    EXPECT_EQ(form->imgDst->Picture(), nullptr);

    const QImage shown = form->imgDst->grab().toImage();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_EQ(shown.pixel(x, y), qRgb(240, 240, 240)) << "only the window background, at " << x << "," << y;
}

TEST_F(LuveskWindow, TheEmptyImagesCanvasGivesItAWhite32BitBitmapOfItsSize) {
    // This call has to come before Picture(), which is null until a canvas has been asked for.
    TCanvas& canvas = form->imgDst->Canvas();
    const TBitmap* picture = form->imgDst->Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 128);
    EXPECT_EQ(picture->Height(), 32);
    EXPECT_EQ(picture->BitCount(), 32);
    EXPECT_EQ(Colors(*picture), std::vector<TColor>(128 * 32, clWhite));
    // Compares addresses, so an equal but newly made canvas would fail.
    EXPECT_EQ(&form->imgDst->Canvas(), &canvas) << "later requests give the same canvas";
}

TEST_F(LuveskWindow, EachClickShowsTheResultOfTheButtonLastClicked) {
    const std::vector<TColor> picture = PictureColors();
    // What both transparent ways of drawing should give: the picture with each ground pixel turned
    // to the button face colour and the others unchanged.
    std::vector<TColor> onFace = picture;
    for (TColor& c : onFace)
        if (c == Ground) c = clBtnFace;
    const std::map<std::string, const std::vector<TColor>*> expected = {
        {"btnNormal", &picture}, {"btnVCL", &onFace}, {"btnNineSteps", &onFace}};

    // The order covers all nine pairs of one button followed by another or by itself, so a result
    // that depends on what the previous click left behind shows up.
    const std::vector<const char*> clicks = {"btnNineSteps", "btnNormal", "btnVCL",       "btnNormal",
                                             "btnNineSteps", "btnVCL",    "btnNineSteps", "btnNineSteps",
                                             "btnNormal",    "btnNormal", "btnVCL",       "btnVCL"};
    for (std::size_t k = 0; k < clicks.size(); ++k) {
        SCOPED_TRACE(std::string("click ") + std::to_string(k + 1) + ": " + clicks[k]);
        Click(clicks[k]);
        const TBitmap* shown = form->imgDst->Picture();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->BitCount(), 32);
        const std::vector<TColor> pixels = Colors(*shown);
        EXPECT_EQ(pixels, *expected.at(clicks[k]));
        // Counted apart from the full comparison, so that a failure says directly whether the
        // ground was kept or removed.
        const auto grounds = std::count(pixels.begin(), pixels.end(), Ground);
        if (std::string(clicks[k]) == "btnNormal")
            EXPECT_GT(grounds, 128 * 32 / 2) << "the plain copy keeps the ground";
        else
            EXPECT_EQ(grounds, 0) << "no pixel of the ground is left";
        // Checked after each click, since every later result is drawn from this same picture.
        EXPECT_EQ(Colors(*form->imgSrc->Picture()), picture) << "imgSrc keeps its picture";
    }
}

TEST_F(LuveskWindow, ShowsTheNineStepResultOnScreen) {
    Click("btnNineSteps");
    // Lets pending repaints run before the widget is grabbed.
    QApplication::processEvents();
    const QImage shown = form->imgDst->grab().toImage();
    // Stops here on another size, because the loops below read fixed coordinates up to 127, 31.
    ASSERT_EQ(shown.size(), QSize(128, 32));
    const std::vector<TColor> picture = PictureColors();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            // The colours lie row by row: pixel 5, 2 is at 2 * 128 + 5 = 261.
            const TColor c =
                picture[std::size_t(y * 128 + x)] == Ground ? clBtnFace : picture[std::size_t(y * 128 + x)];
            // TColor and QRgb order their channels differently, so the colour is rebuilt channel
            // by channel instead of being compared as a number.
            ASSERT_EQ(shown.pixel(x, y), qRgb(GetRValue(c), GetGValue(c), GetBValue(c))) << x << "," << y;
        }
}

}  // namespace
