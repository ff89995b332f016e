/*
 * Reports an uncaught failure. It writes osxphotos_crash.log in the current working folder, prints
 * four wrapped lines to stderr with the message and the log's absolute path, and returns exit code
 * 1.
 */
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
    ToolOutput::wrappedToStderr(QStringLiteral("Something went wrong and osxphotos encountered an error:"));
    ToolOutput::wrappedToStderr(message);
    // The path is printed even when the log could not be opened.
    ToolOutput::wrappedToStderr(QStringLiteral("Crash log written to '%1'").arg(log));
    ToolOutput::wrappedToStderr(
        QStringLiteral("Please file a bug report at https://github.com/RhetTbull/osxphotos/"
                       "issues with the crash log attached."));
    return 1;
}
