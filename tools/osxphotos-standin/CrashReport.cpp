#include "CrashReport.h"

#include "ToolOutput.h"

#include <QDir>
#include <QFile>

int reportCrash(const QString &message) {
    const QString log = QDir::current().absoluteFilePath(QStringLiteral("osxphotos_crash.log"));
    QFile file(log);
    // The log is a courtesy; the exit code and stderr carry the failure.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("osxphotos version: 0.67.10 (osxphotos-standin)\nError: " + message.toUtf8() + '\n');
    ToolOutput::toStderr(QStringLiteral("Something went wrong and osxphotos encountered an error:"));
    ToolOutput::toStderr(message);
    ToolOutput::toStderr(QStringLiteral("Crash log written to '%1'").arg(log));
    ToolOutput::toStderr(
        QStringLiteral("Please file a bug report at https://github.com/RhetTbull/osxphotos/issues with"));
    ToolOutput::toStderr(QStringLiteral("the crash log attached."));
    return 1;
}
