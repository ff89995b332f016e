#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/Console.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace {

struct Command {
    QString name;
    QString usage;
    std::function<QCoro::Task<int>(QStringList)> run;
};

const QList<Command> &commands() {
    static const QList<Command> list{
        {QStringLiteral("scan"),
         QStringLiteral(
             "scan [--library PATH] [--age INDEX | --cutoff YYYY-MM-DD] [--keep-favourites yes|no] "
             "[--protect-albums all|none|ID,ID…] [--photos-only | --videos-only] [--local-only] [--json]"),
         runScanCommand},
        {QStringLiteral("export"),
         QStringLiteral("export [--library PATH] (--to DIR | --google) [scan rule options] [--json]"),
         runExportCommand},
        {QStringLiteral("delete"),
         QStringLiteral("delete [--library PATH] [scan rule options] [--yes] [--include-google-only]"),
         runDeleteCommand},
        {QStringLiteral("history"), QStringLiteral("history [--json]"), runHistoryCommand},
        {QStringLiteral("google"), QStringLiteral("google connect|disconnect|status"), runGoogleCommand},
        {QStringLiteral("account"),
         QStringLiteral(
             "account signin|signup|reset --email ADDRESS (password on standard input) | signout | status"),
         runAccountCommand},
        {QStringLiteral("albums"), QStringLiteral("albums [--library PATH] [--json]"), runAlbumsCommand},
        {QStringLiteral("sample-library"),
         QStringLiteral("sample-library DIR [--assets N] [--original-size BYTES] [--no-files] [--all-local]"),
         runSampleLibraryCommand},
    };
    return list;
}

void printUsage() {
    QString text = QStringLiteral("Usage: orvane                 open the window\n");
    for (const Command &command : commands())
        text += QStringLiteral("       orvane ") + command.usage + QLatin1Char('\n');
    Console::out(text);
}

} // namespace

bool isCliInvocation(const QStringList &arguments) {
    return !arguments.isEmpty();
}

int runCli(const QStringList &arguments) {
    const QString name = arguments.value(0);
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage();
        return ExitOk;
    }
    for (const Command &command : commands()) {
        if (command.name == name)
            return QCoro::waitFor(command.run(arguments.mid(1)));
    }
    Console::error(QStringLiteral("unknown command \"%1\"; run \"orvane help\" for the list").arg(name));
    return ExitUsage;
}
