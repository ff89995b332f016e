/*
 * Parses the command line shared by the headless commands and builds the session they run against.
 * parseArguments comes first: it fills the parser, refuses extra positional arguments and an empty
 * --library or --to, and with --json moves the log to standard error. openSession then puts
 * --library into the configuration override, resolves the library path, and wires the reader, the
 * engine and the console log together.
 */
#include "cli/CliSession.h"

#include "cli/Console.h"
#include "cli/ProgressLine.h"
#include "engine/LibraryLocation.h"
#include "platform/AppPaths.h"
#include "platform/Config.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/PreferenceKeys.h"

CliSession::CliSession() = default;
CliSession::~CliSession() = default;

bool parseArguments(QCommandLineParser &parser, const QStringList &arguments, int maxPositional) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineParser expects a program name in front, so one is prepended; `arguments` starts
    // after the command name.
    if (!parser.parse(QStringList{QStringLiteral("orvane")} + arguments)) {
        Console::error(parser.errorText());
        return false;
    }
    // With maxPositional 1, "status extra" gives two positional arguments, and the message names
    // "extra", the one at index 1.
    if (parser.positionalArguments().size() > maxPositional) {
        Console::error(QStringLiteral("unexpected argument \"%1\"")
                           .arg(parser.positionalArguments().value(maxPositional)));
        return false;
    }
    // A path given empty would quietly mean the default one.
    for (const QString &option : {QStringLiteral("library"), QStringLiteral("to")}) {
        // optionNames lists only the options present on the command line, so values() is asked
        // only for options this command declared and received.
        const QStringList given =
            parser.optionNames().contains(option) ? parser.values(option) : QStringList();
        if (given.contains(QString())) {
            Console::error(QStringLiteral("--%1 needs a %2")
                               .arg(option, option == QLatin1String("to") ? QStringLiteral("folder")
                                                                          : QStringLiteral("path")));
            return false;
        }
    }
    if (parser.optionNames().contains(QStringLiteral("json")))
        Console::logToStandardError();
    return true;
}

Result<std::unique_ptr<CliSession>> openSession(const QCommandLineParser &parser) {
    // The override has to be in place before photosLibraryPath() runs, because that call is what
    // resolves the path.
    if (parser.isSet(QStringLiteral("library")))
        Config::setOverride(PreferenceKeys::photosLibraryPath, parser.value(QStringLiteral("library")));
    const Result<QString> path = photosLibraryPath();
    if (!path)
        return path.error();
    auto session = std::make_unique<CliSession>();
    session->libraryPath = *path;
    // The engine keeps a raw pointer to the reader. The reader is declared before the engine in
    // CliSession, so it is destroyed after the engine that points at it.
    session->library = std::make_unique<PhotosLibraryReader>(*path, AppPaths::dataDirectory());
    session->engine = std::make_unique<OrvaneViewModel>(EngineServices{.library = session->library.get()});
    // Connected before the first appendLog, so the library line below already reaches the console.
    QObject::connect(session->engine.get(), &OrvaneViewModel::logLineAppended, &Console::logLine);
    session->engine->appendLog(QStringLiteral("Photos library: ") + *path, LogColour::Secondary);
    return session;
}
