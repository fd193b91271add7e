#include "formstyle.h"

#include <QBasicTimer>
#include <QEvent>
#include <QTimerEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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

// Waits for the window manager's frame, then moves and sizes the window by it. The frame's extents can
// arrive after the window's last expose, move or resize, with no event of their own, and a window manager
// may still place the window while it maps it: from the first expose on, the frame is looked at every few
// milliseconds for a short while and put back where it belongs a few times at most, so a user's own move
// afterwards is never undone.
class TFramePlacer : public QObject {
public:
    TFramePlacer(QWidget& window, const QPoint& topLeft, const QSize& outerSize)
        : QObject(&window), FWindow(window), FTopLeft(topLeft), FOuterSize(outerSize) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize) {
            Place();
            if (type == QEvent::Expose && !FPoll.isActive() && FPolls == 0) FPoll.start(PollMs, this);
        }
        return false;
    }

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != FPoll.timerId()) return;
        Place();
        if (++FPolls >= MaxPolls || FMoves >= MaxMoves) FPoll.stop();
    }

private:
    static constexpr int PollMs = 10;
    static constexpr int MaxPolls = 100;
    static constexpr int MaxMoves = 3;

    void Place() {
        if (FMoves >= MaxMoves) return;
        const QSize frame = FWindow.frameGeometry().size() - FWindow.geometry().size();
        if (frame.isNull()) return;
        if (FOuterSize.isValid() && FWindow.size() != FOuterSize - frame) {
            FWindow.resize(FOuterSize - frame);
            ++FMoves;
        }
        if (FWindow.frameGeometry().topLeft() != FTopLeft) {
            FWindow.move(FTopLeft);
            ++FMoves;
        }
    }

    QWidget& FWindow;
    QPoint FTopLeft;
    QSize FOuterSize;
    QBasicTimer FPoll;
    int FPolls = 0;
    int FMoves = 0;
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

void PlaceFrame(QWidget& window, const QPoint& topLeft, const QSize& outerSize) {
    window.move(topLeft);
    if (outerSize.isValid()) window.resize(outerSize);
    window.createWinId();
    window.windowHandle()->installEventFilter(new TFramePlacer(window, topLeft, outerSize));
}

void CenterOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}
