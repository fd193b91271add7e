// The yardstick of the start-up benchmark: a bare Qt Widgets window of the editor's size, as a program
// of its own. With --text it also has a menu bar and a line of Chinese text in a Ming face, as any window
// of the editor's kind shows before it is on screen.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(BARE_WINDOW_WIDTH, BARE_WINDOW_HEIGHT);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* menus = new QMenuBar(&window);
        menus->addMenu(QString::fromUtf8("檔案(&F)"));
        auto* label = new QLabel(QString::fromUtf8("可以通過"), &window);
        QFont font(QStringLiteral("AR PL UMing TW"));
        font.setPixelSize(15);
        label->setFont(font);
        label->move(20, 40);
    }
    window.show();
    return application.exec();
}
