// A bare Qt Core program that reads a file whole: what velmora-cli's start is measured against.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray data = file.readAll();
    std::printf("%lld bytes\n", static_cast<long long>(data.size()));
    return 0;
}
