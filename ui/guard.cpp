#include "guard.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <cerrno>
#include <cstring>
#include <exception>

#include "streams.h"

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

std::function<void(const std::string&)>& DetailHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// What the system said, as a user can act on it; the system's own words for the rare rest.
QString SystemReason(int error) {
    const char* text = nullptr;
    switch (error) {
        case EACCES:
        case EPERM: text = QT_TRANSLATE_NOOP("ErrorReasons", "權限不足。"); break;
        case ENOENT: text = QT_TRANSLATE_NOOP("ErrorReasons", "檔案或資料夾不存在。"); break;
        case ENOTDIR: text = QT_TRANSLATE_NOOP("ErrorReasons", "路徑中有一段不是資料夾。"); break;
        case EISDIR: text = QT_TRANSLATE_NOOP("ErrorReasons", "這是一個資料夾。"); break;
        case ENOSPC: text = QT_TRANSLATE_NOOP("ErrorReasons", "磁碟已滿。"); break;
        case EDQUOT: text = QT_TRANSLATE_NOOP("ErrorReasons", "已超過磁碟配額。"); break;
        case EROFS: text = QT_TRANSLATE_NOOP("ErrorReasons", "檔案系統是唯讀的。"); break;
        case EFBIG: text = QT_TRANSLATE_NOOP("ErrorReasons", "檔案太大。"); break;
        case ENAMETOOLONG: text = QT_TRANSLATE_NOOP("ErrorReasons", "檔名太長。"); break;
        case ELOOP: text = QT_TRANSLATE_NOOP("ErrorReasons", "符號連結太多層或繞成了圈。"); break;
        case EIO: text = QT_TRANSLATE_NOOP("ErrorReasons", "讀寫磁碟時發生錯誤。"); break;
        case 0: return {};
        default: return QString::fromLocal8Bit(std::strerror(error));
    }
    return QCoreApplication::translate("ErrorReasons", text);
}

// The window the box belongs over: after a file dialog closed no window is active yet.
QWidget* BoxParent() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* any = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) continue;
        if (qobject_cast<QMainWindow*>(window)) return window;
        if (!any) any = window;
    }
    return any;
}
}  // namespace

std::string CurrentExceptionDetail() {
    try {
        throw;
    } catch (const TExplainedError& e) {
        return e.Detail();
    } catch (const TFileSystemError& e) {
        return SystemReason(e.Error()).toStdString();
    } catch (const TStreamWriteError& e) {
        return SystemReason(e.Error()).toStdString();
    } catch (...) {
        return {};
    }
}

void ShowErrorBox(const std::string& message, const std::string& detail) {
    // The period goes on as the language writes it: "%1." is translated too.
    const QString text = ErrorBoxText(message) == message
                             ? Translated(message)
                             : QCoreApplication::translate("Errors", "%1.").arg(Translated(message));
    if (Hook()) {
        if (DetailHook()) DetailHook()(detail);
        Hook()(text.toStdString());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    BoxParent());
    box.setObjectName(QStringLiteral("dlgError"));
    if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
    box.setFont(FormFont());
    KeepOnScreen(box);
    box.exec();
}

void Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ShowErrorBox(CurrentExceptionMessage(), CurrentExceptionDetail());
    }
}

void SetErrorBoxHook(std::function<void(const std::string& text)> hook) { Hook() = std::move(hook); }

void SetErrorDetailHook(std::function<void(const std::string& detail)> hook) { DetailHook() = std::move(hook); }
