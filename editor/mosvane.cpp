// Mosvane, the Korrabin tile-library editor.
#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "about.h"
#include "main.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The title goes in as the application name: the error box reads it from there, and unlike a
    // display name it is not appended once more to every window caption by the window system.
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIconImage())));
    TMainForm MainForm;
    MainForm.show();
    return application.exec();
}
