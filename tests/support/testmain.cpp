#include <QGuiApplication>
#ifdef VELMORA_TEST_WIDGETS
#include <QApplication>
#endif
#include <gtest/gtest.h>

#include "platform/checks.h"

// Every test binary gets an application object so Qt painting, fonts and widgets work offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own rules stop a test where they are broken, here and in the programs it runs.
    Checks::SetEnabled(true);
    qputenv("VELMORA_CHECKS", "1");
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VELMORA_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
