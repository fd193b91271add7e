// Mosvane, the Korrabin tile-library editor.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <cstring>

#include "about.h"
#include "language.h"
#include "aboutinfo.h"
#include "mainform.h"

namespace {

// `mosvane [FILE]`, as the desktop entry starts it for a double-clicked archive.
void DescribeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Korrabin tile-library editor"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A tile archive (.TIA) to open."),
                                 QStringLiteral("[file]"));
}

// Options that only print and leave. They must work where there is no display, so they are answered
// before the widgets' application connects to one.
bool OnlyPrints(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        for (const char* option : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCommandLineParser parser;
    DescribeOptions(parser);
    if (OnlyPrints(argc, argv)) {
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("mosvane"));
        QCoreApplication::setApplicationVersion(QString::fromUtf8(KorrabinVersion));
        parser.process(application);
        return 0;
    }

    QApplication application(argc, argv);
    UseUserLanguage();
    // The title goes in as the application name: the error box reads it from there, and unlike a
    // display name it is not appended once more to every window caption by the window system.
    QApplication::setApplicationName(ApplicationTitleText());
    QApplication::setApplicationVersion(QString::fromUtf8(KorrabinVersion));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIconImage())));

    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) parser.showHelp(2);

    TMainForm MainForm;
    if (!files.isEmpty()) MainForm.OpenArgument(files.first());
    MainForm.show();
    return application.exec();
}
