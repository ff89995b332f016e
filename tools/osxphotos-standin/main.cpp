#include "CommandChecks.h"
#include "CommandLine.h"
#include "ExportRun.h"
#include "Interruption.h"
#include "ToolOutput.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QStringList>

#include <clocale>

// osxphotos-standin: `osxphotos export` for the one command line the export runner
// gives it, for machines where osxphotos cannot be installed.
int main(int argc, char **argv) {
    // osxphotos takes its locale (and so its month names) from the environment and
    // dies at start when that names a locale that is not installed.
    if (!std::setlocale(LC_ALL, "")) {
        ToolOutput::toStderr(QStringLiteral("Traceback (most recent call last):"));
        ToolOutput::toStderr(QStringLiteral("locale.Error: unsupported locale setting"));
        return 1;
    }
    Interruption::install();
    QCoreApplication app(argc, argv);

    const Result<ExportCommand> command = parseCommandLine(app.arguments().mid(1));
    if (!command) {
        ToolOutput::usageError(command.error().domain, command.error().message);
        return 2;
    }
    if (const Status checked = checkCommand(*command); !checked) {
        if (checked.error().code == 2)
            ToolOutput::usageError(checked.error().domain, checked.error().message);
        else
            ToolOutput::toStderr(QStringLiteral("Error: ") + checked.error().message);
        return checked.error().code;
    }
    const std::optional<QString> library = libraryBundle(*command);
    if (!library) {
        ToolOutput::toStderr(QStringLiteral("Usage: osxphotos export [OPTIONS] DEST"));
        ToolOutput::toStderr(QString());
        ToolOutput::toStderr(QStringLiteral("  Export photos from the Photos database."));
        ToolOutput::toStderr(QString());
        ToolOutput::toStderr(QString());
        ToolOutput::toStderr(QStringLiteral("Located the following Photos library databases: "));
        return 1;
    }
    if (!command->library)
        ToolOutput::toStderr(QStringLiteral("Using Photos library: ") + *library);
    ExportRun run(*command, *library, AppPaths::dataDirectory());
    return run.execute();
}
