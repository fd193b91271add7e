// The measure the windows' language tests rely on: it finds a text cut by its control or drawn in a face
// that lacks its characters, and passes one that fits.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "shown_texts.h"

namespace {

// The size is set in pixels, not points, so the measured widths do not change with the screen's
// resolution.
QFont Face(const char* family) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(15);
    return font;
}

TEST(FitProblems, FindsCutTextsAndMissingGlyphsOnly) {
    QWidget window;
    // The parent set here makes the window own the widget, so the bare new calls leak nothing. The
    // object name is what the checks at the end look for at the start of a problem's text.
    const auto add = [&window](QWidget* widget, const char* name, const QRect& place, const char* family) {
        widget->setParent(&window);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(place);
        widget->setFont(Face(family));
        return widget;
    };
    add(new QLabel(QStringLiteral("Tiles:")), "fits", {0, 0, 86, 18}, "Liberation Sans");
    add(new QLabel(QStringLiteral("Number of tiles in the set:")), "tooWide", {0, 20, 86, 18}, "Liberation Sans");
    // This label and the next have the same text and size and differ in the face, so a flag on
    // this one comes from characters its face lacks.
    add(new QLabel(QStringLiteral("圖片數目:")), "noGlyphs", {0, 40, 120, 18}, "Liberation Sans");
    add(new QLabel(QStringLiteral("圖片數目:")), "chinese", {0, 60, 120, 18}, "AR PL UMing TW");
    auto* wrapped = new QLabel(QStringLiteral("One two three four five six seven eight nine ten eleven twelve"));
    // Wrapped at 100 pixels the twelve words need more lines than 34 pixels of height can hold, so
    // this text is cut at the bottom instead of at the side.
    wrapped->setWordWrap(true);
    add(wrapped, "tooTall", {0, 80, 100, 34}, "Liberation Sans");
    add(new QPushButton(QStringLiteral("&Cancel")), "button", {0, 120, 100, 24}, "Liberation Sans");
    add(new QPushButton(QStringLiteral("Import a picture as the sheet")), "narrowButton", {0, 150, 100, 24},
        "Liberation Sans");
    add(new QCheckBox(QStringLiteral("Can be walked through by the player")), "narrowBox", {0, 180, 215, 19},
        "Liberation Sans");
    add(new QGroupBox(QStringLiteral("Kind")), "group", {0, 200, 265, 50}, "Liberation Sans");
    window.show();

    std::vector<std::string> problems;
    for (const QString& problem : FitProblems(ShownTexts(window))) problems.push_back(problem.toStdString());
    // In the order the controls were added, since the loop below compares by position.
    const std::vector<std::string> flagged = {"tooWide", "noGlyphs", "tooTall", "narrowButton", "narrowBox"};
    ASSERT_EQ(problems.size(), flagged.size()) << ::testing::PrintToString(problems);
    // A search from position 0 backwards can match just at the start, and the added space stops a
    // name from matching a longer one.
    for (std::size_t i = 0; i < flagged.size(); ++i)
        EXPECT_EQ(problems[i].rfind(flagged[i] + " ", 0), 0u) << problems[i];
}

// The window itself is not shown here, so a control counts as hidden by its own hide(), not by
// being off the screen.
TEST(ShownTexts, LeaveOutHiddenControlsAndEmptyTexts) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Title"));
    new QLabel(QStringLiteral("shown"), &window);
    auto* hidden = new QLabel(QStringLiteral("hidden"), &window);
    hidden->hide();
    new QLabel(&window);
    std::vector<QString> texts;
    for (const TShownText& text : ShownTexts(window)) texts.push_back(text.Text);
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("Title"), QStringLiteral("shown")}));
}

TEST(IsFromTranslations, TakesFilledPlaceholdersAndNumbers) {
    // The brackets, star and dot in the last entry must match as themselves, not as a pattern.
    const std::vector<QString> translations = {QStringLiteral("编号: %1 - %2"), QStringLiteral("%1。"),
                                               QStringLiteral("Save (*.TIA)")};
    EXPECT_TRUE(IsFromTranslations(QStringLiteral("编号: 3 - 5"), translations));
    EXPECT_TRUE(IsFromTranslations(QStringLiteral("没有图片。"), translations));
    EXPECT_TRUE(IsFromTranslations(QStringLiteral("Save (*.TIA)"), translations));
    EXPECT_TRUE(IsFromTranslations(QStringLiteral("20"), translations));
    // The same text in Traditional characters: a text left untranslated must not pass.
    EXPECT_FALSE(IsFromTranslations(QStringLiteral("編號: 3 - 5"), translations));
    EXPECT_FALSE(IsFromTranslations(QStringLiteral("Save (xTIA)"), translations));
    EXPECT_FALSE(IsFromTranslations(QStringLiteral("没有图片"), translations));
}

}  // namespace
