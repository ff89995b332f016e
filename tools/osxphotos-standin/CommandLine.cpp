/*
 * Turns the export runner's argument list into an ExportCommand, refusing anything it cannot
 * follow with click-style usage errors of code 2. The first argument must be the export command.
 * The rest is scanned once: flags and value options are recorded by name in a set, values are kept
 * through store, and every other word is collected as positional. After the scan, exactly one
 * positional word must remain as DEST, and then every required name must have appeared. --library,
 * --uuid-from-file, --uuid and --skip-edited are optional.
 */
#include "CommandLine.h"

#include <QHash>
#include <QSet>

namespace {

const QString exportCommand = QStringLiteral("export");

// Flags the runner always passes. This exporter implements only their combined
// behaviour, so each one is required, like the options without a default.
const QStringList &requiredFlags() {
    static const QStringList names{QStringLiteral("--update"),      QStringLiteral("--skip-live"),
                                   QStringLiteral("--skip-bursts"), QStringLiteral("--no-progress"),
                                   QStringLiteral("--verbose"),     QStringLiteral("--download-missing")};
    return names;
}

// --skip-edited is a flag but an optional one; its presence sets ExportCommand::skipEdited.
const QString skipEdited = QStringLiteral("--skip-edited");

// The value options are required as well as every flag. They are checked in this list's order, so
// the first missing one is the one reported.
const QStringList &requiredOptions() {
    static const QStringList names =
        requiredFlags() + QStringList{QStringLiteral("--directory"), QStringLiteral("--filename"),
                                      QStringLiteral("--report"), QStringLiteral("--exportdb")};
    return names;
}

enum class Value { Directory, Filename, Report, ExportDb, Library, UuidFromFile, Uuid };

const QHash<QString, Value> &valueOptions() {
    static const QHash<QString, Value> options{
        {QStringLiteral("--directory"), Value::Directory},
        {QStringLiteral("--filename"), Value::Filename},
        {QStringLiteral("--report"), Value::Report},
        {QStringLiteral("--exportdb"), Value::ExportDb},
        {QStringLiteral("--library"), Value::Library},
        {QStringLiteral("--uuid-from-file"), Value::UuidFromFile},
        {QStringLiteral("--uuid"), Value::Uuid},
    };
    return options;
}

Error usage(const QString &message, const QString &command = exportCommand) {
    return Error(message, 2, command);
}

// Single-valued options overwrite, so the last occurrence wins. --uuid appends each value in
// order.
void store(ExportCommand &command, Value option, const QString &value) {
    switch (option) {
    case Value::Directory:
        command.directoryTemplate = value;
        break;
    case Value::Filename:
        command.filenameTemplate = value;
        break;
    case Value::Report:
        command.report = value;
        break;
    case Value::ExportDb:
        command.exportDb = value;
        break;
    case Value::Library:
        command.library = value;
        break;
    case Value::UuidFromFile:
        command.uuidFile = value;
        break;
    case Value::Uuid:
        command.uuids.append(value);
        break;
    }
}

} // namespace

Result<ExportCommand> parseCommandLine(const QStringList &arguments) {
    // Program-level errors carry an empty command so that the usage shown is the program's, not
    // the export command's.
    if (arguments.isEmpty())
        return usage(QStringLiteral("Missing command."), {});
    if (arguments.constFirst().startsWith(QLatin1Char('-')))
        return usage(QStringLiteral("No such option: %1").arg(arguments.constFirst()), {});
    if (arguments.constFirst() != exportCommand)
        return usage(QStringLiteral("No such command '%1'.").arg(arguments.constFirst()), {});

    ExportCommand command;
    QSet<QString> given;
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone '-', anything after '--' and any word not starting with a dash all count as
        // positional.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            positional.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Only long options split at '='. '--report=a=b' gives the name --report and the value
        // a=b, while a short '-x=1' stays one unknown name.
        const qsizetype equals =
            argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (requiredFlags().contains(name) || name == skipEdited) {
            if (equals >= 0)
                return usage(QStringLiteral("Option '%1' does not take a value.").arg(name));
            given.insert(name);
            continue;
        }
        const auto option = valueOptions().constFind(name);
        if (option == valueOptions().constEnd())
            return usage(QStringLiteral("No such option: %1").arg(name));
        QString value;
        if (equals >= 0)
            value = argument.mid(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments.at(++i); // click takes the next word whatever it looks like
        else
            return usage(QStringLiteral("Option '%1' requires an argument.").arg(name));
        store(command, *option, value);
        given.insert(name);
    }

    if (positional.isEmpty())
        return usage(QStringLiteral("Missing argument 'DEST'."));
    // Two extra words give "Got unexpected extra arguments (b c)"; a single extra word gives the
    // singular form.
    if (positional.size() > 1) {
        const QStringList extra = positional.mid(1);
        return usage(
            QStringLiteral("Got unexpected extra argument%1 (%2)")
                .arg(extra.size() > 1 ? QStringLiteral("s") : QString(), extra.join(QLatin1Char(' '))));
    }
    command.dest = positional.constFirst();
    command.skipEdited = given.contains(skipEdited);

    // Positional errors are reported before missing options, so a command lacking both DEST and
    // --report names DEST.
    for (const QString &name : requiredOptions())
        if (!given.contains(name))
            return usage(QStringLiteral("Missing option '%1'.").arg(name));
    return command;
}
