// Mosvane, the Korrabin tile-library editor.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QPixmap>

#include "about.h"
#include "language.h"
#include "mainform.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    UseUserLanguage();
    // The title goes in as the application name: the error box reads it from there, and unlike a
    // display name it is not appended once more to every window caption by the window system.
    QApplication::setApplicationName(ApplicationTitleText());
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIconImage())));

    // `mosvane [FILE]`, as the desktop entry starts it for a double-clicked archive.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Korrabin tile-library editor"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A tile archive (.TIA) to open."),
                                 QStringLiteral("[file]"));
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) parser.showHelp(2);

    TMainForm MainForm;
    if (!files.isEmpty()) MainForm.OpenArgument(files.first());
    MainForm.show();
    return application.exec();
}
