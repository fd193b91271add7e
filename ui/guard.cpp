#include "guard.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "formstyle.h"
#include "language.h"

namespace {
// The messages of the core that carry a file name, by the format they were made from.
const char* const Formats[] = {SFOpenError, SFCreateError};

// The message in the language in use: a message of the core by its source text, or by its format with
// the same file name filled in; anything else as it is.
QString Translated(const std::string& message) {
    for (const char* format : Formats) {
        const std::string pattern = format;
        const auto at = pattern.find("%s");
        const std::string head = pattern.substr(0, at), tail = pattern.substr(at + 2);
        if (message.size() >= head.size() + tail.size() && message.starts_with(head) && message.ends_with(tail)) {
            const std::string name = message.substr(head.size(), message.size() - head.size() - tail.size());
            return CoreText("Errors", format).replace(QLatin1String("%s"), QString::fromStdString(name));
        }
    }
    return CoreText("Errors", message.c_str());
}

std::function<void(const std::string&)>& Hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace

void ShowErrorBox(const std::string& message) {
    // The period goes on as the language writes it: "%1." is translated too.
    const QString text = ErrorBoxText(message) == message
                             ? Translated(message)
                             : QCoreApplication::translate("Errors", "%1.").arg(Translated(message));
    if (Hook()) {
        Hook()(text.toStdString());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setFont(FormFont());
    KeepOnScreen(box);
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
