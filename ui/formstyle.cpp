#include "formstyle.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

#include "colors.h"
#include "language.h"
#include "screen.h"

namespace {
const char* const PreferredFamilies[] = {"新細明體", "PMingLiU", "AR PL UMing TW", "AR PL UMing HK"};
// The same Ming face with the Simplified forms, as a Simplified Chinese desktop draws a Song face.
const char* const SimplifiedFamilies[] = {"AR PL UMing CN", "SimSun", "NSimSun"};
// Any other language: a desktop sans face, the first of these installed (Liberation Sans has Arial's
// metrics, what the forms were laid out around).
const char* const SansFamilies[] = {"Liberation Sans", "Arial", "DejaVu Sans"};

// The first of the names that is installed, else the first installed family of the writing system whose
// name has one of the hints, else the first name. Looked up by name in the list of installed families:
// every form asks, and a lookup by name makes the font system resolve aliases anew each time (a few
// milliseconds of the editor's start-up).
template <std::size_t N>
QString FindFamily(const char* const (&names)[N], QFontDatabase::WritingSystem system, const QStringList& hints) {
    const QStringList installed = QFontDatabase::families();
    for (const char* name : names) {
        const QString family = QString::fromUtf8(name);
        if (installed.contains(family, Qt::CaseInsensitive)) return family;
    }
    for (const QString& family : QFontDatabase::families(system)) {
        for (const QString& hint : hints)
            if (family.contains(hint, Qt::CaseInsensitive)) return family;
    }
    return QString::fromUtf8(names[0]);
}

QString MingFamily() {
    static const QString found = FindFamily(PreferredFamilies, QFontDatabase::TraditionalChinese,
                                            {QStringLiteral("Ming"), QString::fromUtf8("明")});
    return found;
}

QString SimplifiedFamily() {
    static const QString found = FindFamily(SimplifiedFamilies, QFontDatabase::SimplifiedChinese,
                                            {QStringLiteral("Ming"), QStringLiteral("Song"), QString::fromUtf8("宋")});
    return found;
}

QString SansFamily() {
    static const QString found = FindFamily(SansFamilies, QFontDatabase::Latin, {QStringLiteral("Sans")});
    return found;
}

QRect AvailableArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The X server's connection, or null off X. (The offscreen platform may offer the X11 interface too,
// without a connection.)
xcb_connection_t* XConnection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return QGuiApplication::platformName() == QLatin1String("xcb") && x11 ? x11->connection() : nullptr;
}

// Where a frame of that size goes when its design puts it at topLeft.
QPoint FittedTopLeft(const QWidget& window, const QPoint& topLeft, const QSize& frame) {
    const QRect available = AvailableArea(window);
    return available.isValid() ? FitFrame(QRect(topLeft, frame), available) : topLeft;
}

// Places the frame once the window manager has framed the window. Qt learns the frame's extents only
// from a configure event after the window manager has set them, and keeps what it read before: a window
// whose first move or expose came before the extents keeps a frame of zero (so its client area, not its
// frame, lands at the designed place) until it happens to be moved again. The extents are therefore
// taken from the X server itself, when the window manager announces them (_NET_FRAME_EXTENTS), and the
// window is placed once by its client area, which needs no knowledge of the frame on Qt's side.
// Without an X connection the frame Qt reports at the first expose is the one (the offscreen platform's).
class TFramePlacer : public QObject, public QAbstractNativeEventFilter {
public:
    // Without a place (a window the toolkit places, such as a dialog), the frame stays around the client
    // area wherever that is by then, and is only brought onto the screen.
    TFramePlacer(QWidget& window, const std::optional<QPoint>& topLeft, const QSize& outerSize,
                 xcb_connection_t* connection)
        : QObject(&window), FWindow(window), FTopLeft(topLeft), FOuterSize(outerSize), FConnection(connection) {
        if (!FConnection) {
            window.windowHandle()->installEventFilter(this);
            return;
        }
        FClient = xcb_window_t(window.winId());
        const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(FConnection, xcb_intern_atom(FConnection, 0, sizeof name - 1, name), nullptr);
        if (atom) FExtentsAtom = atom->atom;
        free(atom);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TFramePlacer() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && !FPlaced) {
            FPlaced = true;
            const QRect frame = FWindow.frameGeometry(), client = FWindow.geometry();
            const QMargins extents(client.left() - frame.left(), client.top() - frame.top(),
                                   frame.right() - client.right(), frame.bottom() - client.bottom());
            QMetaObject::invokeMethod(
                this, [this, extents] { Place(extents); }, Qt::QueuedConnection);
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (FPlaced || type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window != FClient || notify->atom != FExtentsAtom || FExtentsAtom == XCB_ATOM_NONE) return false;
        QMargins extents;
        if (ReadExtents(extents)) {
            FPlaced = true;
            // After the event: Qt has not yet seen it, and a move from inside its dispatch could be undone.
            QMetaObject::invokeMethod(
                this, [this, extents] { Place(extents); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Left, top, right and bottom in the window's own pixels.
    bool ReadExtents(QMargins& extents) const {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, FClient, FExtentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        const bool read = reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16;
        if (read) {
            const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            const qreal ratio = FWindow.devicePixelRatioF();
            const auto scaled = [ratio](std::uint32_t native) { return qRound(native / ratio); };
            extents = QMargins(scaled(value[0]), scaled(value[2]), scaled(value[1]), scaled(value[3]));
        }
        free(reply);
        return read;
    }

    void Place(const QMargins& extents) {
        const QSize border(extents.left() + extents.right(), extents.top() + extents.bottom());
        const QSize client = FOuterSize.isValid() ? FOuterSize - border : FWindow.size();
        const QPoint offset(extents.left(), extents.top());
        const QPoint frame = FittedTopLeft(FWindow, FTopLeft.value_or(FWindow.geometry().topLeft() - offset), client + border);
        FWindow.setGeometry(QRect(frame + offset, client));
        deleteLater();
    }

    QWidget& FWindow;
    std::optional<QPoint> FTopLeft;
    QSize FOuterSize;
    xcb_connection_t* FConnection;
    xcb_window_t FClient = XCB_WINDOW_NONE;
    xcb_atom_t FExtentsAtom = XCB_ATOM_NONE;
    bool FPlaced = false;
};

// Moves a window placed by the toolkit onto the screen once it shows. Before its first frame, Qt takes the
// window for its client area alone, so on X the frame is fitted again once the window manager has told its
// extents: a dialog near the screen's edge would otherwise keep its border or title bar off the screen.
class TScreenKeeper : public QObject {
public:
    explicit TScreenKeeper(QWidget& window) : QObject(&window), FWindow(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            const QRect frame = FWindow.frameGeometry();
            const QPoint topLeft = FittedTopLeft(FWindow, frame.topLeft(), frame.size());
            if (topLeft != frame.topLeft()) FWindow.move(topLeft);
            if (xcb_connection_t* connection = XConnection(); connection && frame.size() == FWindow.size())
                new TFramePlacer(FWindow, std::nullopt, QSize(), connection);
        }
        return false;
    }

private:
    QWidget& FWindow;
};

}  // namespace

void ApplyFormLook(QWidget& form) {
    form.setFont(FormFont());
    QPalette colours = form.palette();
    colours.setColor(QPalette::Window, ToQColor(clBtnFace));
    form.setPalette(colours);
    form.setAutoFillBackground(true);
}

QFont FormFont() {
    const QString language = CurrentLanguage();
    QFont font(language == QLatin1String(SourceLanguage) ? MingFamily()
               : language == QLatin1String("zh_CN")      ? SimplifiedFamily()
                                                         : SansFamily());
    font.setPixelSize(15);
    return font;
}

QPoint FitFrame(const QRect& frame, const QRect& available) {
    // Along one axis: the far edge in first, then the near one, which wins for a frame larger than the area.
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        start = std::min(start, areaStart + areaLength - length);
        return std::max(start, areaStart);
    };
    return {fit(frame.left(), frame.width(), available.left(), available.width()),
            fit(frame.top(), frame.height(), available.top(), available.height())};
}

void PlaceFrame(QWidget& window, const QPoint& topLeft, const QSize& outerSize) {
    if (outerSize.isValid()) window.resize(outerSize);
    window.move(FittedTopLeft(window, topLeft, outerSize.isValid() ? outerSize : window.sizeHint()));
    window.createWinId();
    new TFramePlacer(window, topLeft, outerSize, XConnection());
}

void CenterOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(FitFrame(frame, screen->availableGeometry()));
    }
}

void KeepOnScreen(QWidget& window) { window.installEventFilter(new TScreenKeeper(window)); }

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}
