#include "xdesktop.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

bool OnXServer() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

void XdoTool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
}

namespace {
// The window that has the X server's input focus, which gets the keys.
WId XFocus() {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    xdotool.waitForFinished();
    return WId(xdotool.readAllStandardOutput().trimmed().toULongLong());
}
}  // namespace

// Keys go where the X server's focus is. Qt takes a window for the active one as soon as the window
// manager names it, and the server's focus may follow a moment later, so a key typed at once may go to the
// window that had it before; a user is never that quick. Waits until the focus is where Qt has it.
void WaitForTheFocus() {
    QWidget* active = QApplication::activeWindow();
    if (!active) return;
    EXPECT_TRUE(QTest::qWaitFor([&] { return XFocus() == active->winId(); }, WaitMs))
        << "the X server's focus never came to " << active->objectName().toStdString();
}

void TypeText(const QString& text) {
    WaitForTheFocus();
    XdoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}
void PressKey(const char* key) {
    WaitForTheFocus();
    XdoTool({QStringLiteral("key"), QString::fromLatin1(key)});
}

// A single screen at the origin, as the test's server has: Qt's global pixels times its scale.
QPoint ScreenPixel(const QWidget& widget, const QPoint& point) {
    return (QPointF(widget.mapToGlobal(point)) * widget.devicePixelRatioF()).toPoint();
}

void ClickAt(const QWidget& widget, const QPoint& point, int clicks, int button, const QString& modifiers) {
    const QPoint at = ScreenPixel(widget, point);
    QStringList arguments;
    if (!modifiers.isEmpty()) arguments << QStringLiteral("keydown") << modifiers;
    // Without --sync, which waits for ever when the pointer is there already; the server keeps the order.
    arguments << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
              << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(clicks)
              << QStringLiteral("--delay") << QStringLiteral("80") << QString::number(button);
    if (!modifiers.isEmpty()) arguments << QStringLiteral("keyup") << modifiers;
    XdoTool(arguments);
}
void Click(const QWidget& widget) { ClickAt(widget, widget.rect().center()); }

QStringList OtherWindowsShown(const QWidget& main) {
    QStringList shown;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != &main && window->isVisible())
            shown << QStringLiteral("%1 (%2)").arg(window->objectName(), window->metaObject()->className());
    return shown;
}

void RunWithDialogs(const std::function<void()>& command, const std::vector<TStep>& steps) {
    std::size_t next = 0;
    std::string late;
    QElapsedTimer waited;
    waited.start();
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next >= steps.size()) {
            // Every step taken: the dialogs must close by themselves.
            if (waited.elapsed() <= WaitMs || !late.empty()) return;
            late = "the dialogs to close";
            if (QWidget* modal = QApplication::activeModalWidget())
                late += std::string(" (up: ") + modal->metaObject()->className() + ")";
            for (int i = 0; i < 5; ++i)
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
            return;
        }
        if (steps[next].Ready()) {
            // Shown as it goes, so a run that hangs tells where.
            std::fprintf(stderr, "  step: %s\n", steps[next].Name);
            steps[next++].Act();
            waited.restart();
        } else if (waited.elapsed() > WaitMs) {
            late = steps[next].Name;
            if (QWidget* modal = QApplication::activeModalWidget())
                late += std::string(" (up: ") + modal->metaObject()->className() +
                        (modal->isActiveWindow() ? ", active)" : ", not active)");
            next = steps.size();
            for (int i = 0; i < 5; ++i)
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        }
    });
    timer.start();
    command();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (next >= steps.size() && !QApplication::activeModalWidget()) || !late.empty(); }, 3 * WaitMs));
    EXPECT_EQ(late, "") << "waited in vain for this";
    EXPECT_EQ(next, steps.size()) << "the dialogs closed before the step "
                                  << (next < steps.size() ? steps[next].Name : "");
}

void RunWithDialogs(QAction& command, const std::vector<TStep>& steps) {
    RunWithDialogs([&] { command.trigger(); }, steps);
}

std::function<bool()> MessageBoxReady() {
    return [] { return ActiveModal<QMessageBox>() != nullptr; };
}

bool Framed(const QWidget& window) {
    const QSize frame = window.frameGeometry().size(), client = window.geometry().size();
    return frame.width() > client.width() && frame.height() > client.height();
}

void Snap(const char* name) {
    const QString dir = qEnvironmentVariable("KORRABIN_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     dir + QLatin1Char('/') + QLatin1String(name)});
}
