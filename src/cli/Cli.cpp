/*
 * Dispatches the headless commands. A static table pairs each name with its usage line and
 * coroutine. runCli answers help and version first, sets up certificates, then looks up the first
 * argument and runs the matched command to completion with QCoro::waitFor. The usage text for
 * "orvane help" is built from the same table, so every entry is listed.
 */
#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/Console.h"
#include "platform/TlsTrust.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>

namespace {

// takesRules appends the shared rules help to the command's own --help output.
struct Command {
    QString name;
    QString usage;
    std::function<QCoro::Task<int>(QStringList)> run;
    bool takesRules = false;
};

const QString rulesHelp = QStringLiteral(
    "rules:\n"
    "  --age INDEX                  age cutoff: 0 = 6 months … 39 = 20 years (default 3 = 2 years)\n"
    "  --cutoff YYYY-MM-DD          age cutoff as a date (00:00 UTC)\n"
    "  --keep-favourites yes|no     protect favourites (default yes)\n"
    "  --protect-albums all|none|ID-or-title,…\n"
    "                               albums whose members are kept (default all)\n"
    "  --photos-only, --videos-only only that kind is eligible\n"
    "  --local-only                 skip originals that are only in iCloud\n");

const QList<Command> &commands() {
    // Built once on first call; the order here is the order of the help listing.
    static const QList<Command> list{
        {QStringLiteral("scan"),
         QStringLiteral(
             "scan [--library PATH] [--age INDEX | --cutoff YYYY-MM-DD] [--keep-favourites yes|no] "
             "[--protect-albums all|none|ID-or-title,…] [--photos-only | --videos-only] [--local-only] "
             "[--json]"),
         runScanCommand, true},
        {QStringLiteral("export"),
         QStringLiteral("export [--library PATH] (--to DIR | --google) [rules] [--json]"), runExportCommand,
         true},
        {QStringLiteral("delete"),
         QStringLiteral(
             "delete [--library PATH] [rules] [--yes] [--include-google-only] [--check content|size]"),
         runDeleteCommand, true},
        {QStringLiteral("verify"), QStringLiteral("verify [--library PATH] [--to DIR] [--repair]"),
         runVerifyCommand},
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
    text += QStringLiteral("       orvane COMMAND --help      one command's usage\n"
                           "       orvane --version\n");
    Console::out(text);
}

bool asksForHelp(const QStringList &arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
        // A help flag anywhere after the command name wins: "scan --json -h" prints scan's usage.
        return argument == QLatin1String("--help") || argument == QLatin1String("-help") ||
               argument == QLatin1String("-h");
    });
}

void printCommandUsage(const Command &command) {
    Console::out(QStringLiteral("usage: orvane ") + command.usage + QLatin1Char('\n') +
                 (command.takesRules ? rulesHelp : QString()));
}

} // namespace

bool isCliInvocation(const QStringList &arguments) {
    // Any argument at all selects the command line, so even an unknown word prints an error
    // instead of opening the window.
    return !arguments.isEmpty();
}

int runCli(const QStringList &arguments) {
    const QString name = arguments.value(0);
    // Help and version need no certificates, so they come before the SSL_CERT_FILE check.
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage();
        return ExitOk;
    }
    if (name == QLatin1String("--version")) {
        Console::out(QStringLiteral("orvane " ORVANE_VERSION "\n"));
        return ExitOk;
    }
    // Done once here for all commands, before any command can send a request.
    if (!trustCertificatesFromEnvironment()) {
        Console::error(QStringLiteral("SSL_CERT_FILE names %1, which holds no certificate")
                           .arg(qEnvironmentVariable("SSL_CERT_FILE")));
        return ExitFailure;
    }
    for (const Command &command : commands()) {
        if (command.name != name)
            continue;
        if (asksForHelp(arguments.mid(1))) {
            printCommandUsage(command);
            return ExitOk;
        }
        // waitFor runs the event loop until the command's task ends and returns its exit code; the
        // command name is dropped from the arguments first.
        return QCoro::waitFor(command.run(arguments.mid(1)));
    }
    // An unmatched name, including a stray option such as "--verbose", is a usage error.
    Console::error(QStringLiteral("unknown command \"%1\"; run \"orvane help\" for the list").arg(name));
    return ExitUsage;
}
