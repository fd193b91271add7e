// Takes docs/luvesk.png: run under xvfb-run from the docs folder. Opens the demo window, clicks
// "九大步驟" and saves what the screen shows of the window as luvesk.png in the current folder.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "Unit1Form.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    TForm1 form;
    Form1 = &form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    QTest::mouseClick(form.btnNineSteps, Qt::LeftButton);
    QTest::qWait(500);
    const QRect frame = form.frameGeometry();
    const QPixmap shot = form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    Form1 = nullptr;
    return shot.save("luvesk.png") ? 0 : 1;
}
