#include <QApplication>
#include <QIcon>

#include "app/application.h"
#include "app/messageboxsink.h"
#include "app/resources.h"
#include "app/singleinstance.h"

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    VelmoraInitResources();
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    QStringList files = QApplication::arguments().mid(1);
    files.removeIf([](const QString& a) { return a.startsWith(QLatin1Char('-')); });

    CSingleInstance instance;
    if (!files.isEmpty() && instance.HandOff(files))
        return 0;
    instance.Listen();

    CMessageBoxSink sink;
    CScopedMessageSink scopedSink(sink);
    CLineStylesApp app(AppOptions{CLineStylesApp::DefaultSettingsPath(), true});
    QObject::connect(&instance, &CSingleInstance::filesReceived, &app, &CLineStylesApp::OpenFiles);
    if (!app.InitInstance(files))
        return 1;
    return QApplication::exec();
}
