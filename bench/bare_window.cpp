// The yardstick of the start-up benchmark: a bare Qt Widgets window of the editor's size, as a program
// of its own.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(BARE_WINDOW_WIDTH, BARE_WINDOW_HEIGHT);
    window.show();
    return application.exec();
}
