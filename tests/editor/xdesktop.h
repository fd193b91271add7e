#pragma once
// A person at the X server for the desktop tests: keys, clicks and the wheel sent through xdotool, waits for
// what the program shows, and the steps taken while its modal dialogs are up.
#include <QApplication>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;

constexpr int WaitMs = 10000;

bool OnXServer();

// Sends real input through the X server.
void XdoTool(const QStringList& arguments);
// Keys go where the X server's focus is; these wait until it is on the window Qt takes for the active one.
void WaitForTheFocus();
void TypeText(const QString& text);
void PressKey(const char* key);
// The X server's pixels of a point in the widget: Qt's own are larger by the scale factor.
QPoint ScreenPixel(const QWidget& widget, const QPoint& point);
// The pointer moved to the point, then clicks of that button (1 left, 3 right, 4 and 5 the wheel's
// notches up and down), with the keys of modifiers (xdotool's names: "ctrl") held down meanwhile.
void ClickAt(const QWidget& widget, const QPoint& point, int clicks = 1, int button = 1,
             const QString& modifiers = QString());
void Click(const QWidget& widget);

// Top-level windows of the program other than the main window that are on screen.
QStringList OtherWindowsShown(const QWidget& main);

template <class T>
T* ActiveModal() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isActiveWindow() ? qobject_cast<T*>(modal) : nullptr;
}
std::function<bool()> MessageBoxReady();

// One thing the user does once the program is ready for it.
struct TStep {
    const char* Name;
    std::function<bool()> Ready;
    std::function<void()> Act;
};

// Runs a command that shows modal dialogs, taking the steps while they are up. A step not ready within
// the time limit fails the test, and whatever is modal then is closed so that the command returns. The
// command may also only start something (a key sent to the server): then the steps are waited for here.
void RunWithDialogs(const std::function<void()>& command, const std::vector<TStep>& steps);
void RunWithDialogs(QAction& command, const std::vector<TStep>& steps);

// The window manager has framed the window once its frame is larger than the window on both axes. (For a
// moment while the frame's extents change, Qt may give a frame of 0 x 0.)
bool Framed(const QWidget& window);

// With KORRABIN_SCREENSHOT_DIR set, the screen as it is now, for a person to look at.
void Snap(const char* name);
