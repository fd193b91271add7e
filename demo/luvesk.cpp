// Luvesk: draws a small picture three ways, an opaque copy, the toolkit's transparent drawing and a
// nine-blit mask routine.
#include <QApplication>

#include "Unit1Form.h"
#include "language.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    UseUserLanguage();
    TForm1 form;
    Form1 = &form;
    form.show();
    const int result = application.exec();
    Form1 = nullptr;
    return result;
}
