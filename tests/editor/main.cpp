// GoogleTest with the QApplication the editor's windows need, titled as the program titles itself.
#include <QApplication>
#include <gtest/gtest.h>

#include "main.h"

int main(int argc, char** argv) {
    // Test discovery runs this too, with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
