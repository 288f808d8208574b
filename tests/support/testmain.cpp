#include <QGuiApplication>
#ifdef VELMORA_TEST_WIDGETS
#include <QApplication>
#endif
#include <gtest/gtest.h>

// Every test binary gets an application object so Qt painting, fonts and widgets work offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VELMORA_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
