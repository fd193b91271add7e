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
#include "screen.h"

namespace {
const char* const PreferredFamilies[] = {"新細明體", "PMingLiU", "AR PL UMing TW", "AR PL UMing HK"};

// Looked up once per run, by name in the list of installed families: every form asks, and a lookup by
// name makes the font system resolve aliases anew each time (a few milliseconds of the editor's start-up).
QString MingFamily() {
    static const QString found = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* name : PreferredFamilies) {
            const QString family = QString::fromUtf8(name);
            if (installed.contains(family, Qt::CaseInsensitive)) return family;
        }
        for (const QString& family : QFontDatabase::families(QFontDatabase::TraditionalChinese)) {
            if (family.contains(QLatin1String("Ming"), Qt::CaseInsensitive) || family.contains(QString::fromUtf8("明")))
                return family;
        }
        return QString::fromUtf8(PreferredFamilies[0]);
    }();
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
    QFont font(MingFamily());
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
