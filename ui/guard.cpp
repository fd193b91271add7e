#include "guard.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace {
std::function<void(const std::string&)>& Hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace

void ShowErrorBox(const std::string& message) {
    const std::string text = ErrorBoxText(message);
    if (Hook()) {
        Hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowErrorBox(CurrentExceptionMessage());
    }
}

void SetErrorBoxHook(std::function<void(const std::string& text)> hook) { Hook() = std::move(hook); }
