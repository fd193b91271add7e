#include "formstyle.h"

#include <QFontDatabase>
#include <QPalette>
#include <QScreen>
#include <QWidget>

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

void CenterOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}
