#include "cli/Cli.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    if (isCliInvocation(arguments)) {
        QCoreApplication app(argc, argv);
        return runCli(arguments);
    }
    // The window is not built yet; without arguments show what the commands are.
    QCoreApplication app(argc, argv);
    return runCli({QStringLiteral("help")});
}
