// The one path from a failed handler to the error box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <new>
#include <stdexcept>

#include "errors.h"
#include "guard.h"

namespace {

TEST(ErrorBoxText, AppendsAPeriodOnlyAfterACharacterThatSortsAfterIt) {
    const struct {
        std::string Message, Shown;
    } cases[] = {
        {"", ""},
        {"No tiles", "No tiles."},
        {"Cannot open file /tmp/a.tia", "Cannot open file /tmp/a.tia."},
        {"ends with a period.", "ends with a period."},
        {"ends with a dash -", "ends with a dash -"},  // '-' sorts before '.'
        {"ends with a slash /", "ends with a slash /."},
        {"count 1", "count 1."},
        {"中文", "中文."},  // the last byte of a multi-byte character sorts after '.'
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.Message), c.Shown) << c.Message;
}

TEST(Guard, EveryKindOfExceptionEndsInTheBoxAndGoesNoFurther) {
    std::vector<std::string> shown;
    SetErrorBoxHook([&](const std::string& text) { shown.push_back(text); });
    Guard([] { throw Exception("File signature not match"); });
    Guard([] { throw std::bad_alloc(); });
    Guard([] { throw 42; });
    bool ran = false;
    Guard([&] { ran = true; });
    SetErrorBoxHook(nullptr);
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown, (std::vector<std::string>{"File signature not match.", "Out of memory.", ""}));
}

TEST(Guard, ShowsAStopBoxWithOneOkButtonUnderTheApplicationTitle) {
    QApplication::setApplicationName(QStringLiteral("Title of the program"));
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool seen = false;
    SetErrorBoxHook(nullptr);
    // The box is modal: look at it from inside its own event loop, then press OK. The timer belongs to an
    // object of this test, so it dies with the test instead of firing into a later one if no box comes.
    QObject thisTest;
    QTimer::singleShot(0, &thisTest, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    Guard([] { throw Exception("No tiles"); });
    ASSERT_TRUE(seen) << "no modal box was shown";
    EXPECT_EQ(title, QStringLiteral("Title of the program"));
    EXPECT_EQ(text, QStringLiteral("No tiles."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
}

}  // namespace
