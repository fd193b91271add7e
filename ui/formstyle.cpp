#include "formstyle.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "colors.h"
#include "screen.h"

namespace {
const char* const PreferredFamilies[] = {"新細明體", "PMingLiU", "AR PL UMing TW", "AR PL UMing HK"};

QString MingFamily() {
    for (const char* name : PreferredFamilies) {
        const QString family = QString::fromUtf8(name);
        if (QFontDatabase::hasFamily(family)) return family;
    }
    for (const QString& family : QFontDatabase::families(QFontDatabase::TraditionalChinese)) {
        if (family.contains(QLatin1String("Ming"), Qt::CaseInsensitive) || family.contains(QString::fromUtf8("明")))
            return family;
    }
    return QString::fromUtf8(PreferredFamilies[0]);
}

// Waits for the window manager's frame, known only once the framed window is first exposed (the client
// area itself does not move then), then moves and sizes the window by it, once.
class TFramePlacer : public QObject {
public:
    TFramePlacer(QWidget& window, const QPoint& topLeft, const QSize& outerSize)
        : QObject(&window), FWindow(window), FTopLeft(topLeft), FOuterSize(outerSize) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (FDone || (type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize)) return false;
        const QSize frame = FWindow.frameGeometry().size() - FWindow.geometry().size();
        if (frame.isNull()) return false;
        FDone = true;
        deleteLater();
        if (FOuterSize.isValid()) FWindow.resize(FOuterSize - frame);
        FWindow.move(FTopLeft);
        return false;
    }

private:
    QWidget& FWindow;
    QPoint FTopLeft;
    QSize FOuterSize;
    bool FDone = false;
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
