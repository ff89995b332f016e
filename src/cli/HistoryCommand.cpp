/*
 * Prints the stored archive runs, either as text lines or as a JSON object with a history array.
 * It never opens the Photos library: the engine is built over NoLibrary and only its history is
 * read.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/JsonOutput.h"
#include "cli/NoLibrary.h"
#include "engine/OrvaneViewModel.h"

#include <QJsonArray>

namespace {

QString runText(const ArchiveRun &run) {
    // One line per run. An estimatedGB of 1.5 prints as "1.50 GB", and each of the three flags
    // adds its phrase after the age label only when it is set.
    return QStringLiteral(
               "%1  %2  exported %3, already archived %4, errors %5, deleted %6, %7 GB, %8%9%10%11\n")
        .arg(run.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), run.destination)
        .arg(run.exported)
        .arg(run.alreadyOnSSD)
        .arg(run.errors)
        .arg(run.deleted)
        .arg(QString::asprintf("%.2f", run.estimatedGB), QStringLiteral("age ") + run.ageLabel,
             run.photosOnly ? QStringLiteral(", photos only") : QString(),
             run.videosOnly ? QStringLiteral(", videos only") : QString(),
             run.localOnly ? QStringLiteral(", local only") : QString());
}

} // namespace

QCoro::Task<int> runHistoryCommand(QStringList arguments) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print the history as JSON.")});
    if (!parseArguments(parser, arguments))
        co_return ExitUsage;
    NoLibrary none;
    const OrvaneViewModel engine(EngineServices{.library = &none});
    const HistoryList runs = engine.historyRuns();
    // With --json an empty history still prints an object with an empty array, not the text
    // message.
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const ArchiveRun &run : runs)
            list.append(JsonOutput::archiveRun(run));
        JsonOutput::print(QJsonObject{{QStringLiteral("history"), list}});
    } else if (runs.isEmpty()) {
        Console::out(QStringLiteral("No archive runs yet.\n"));
    } else {
        for (const ArchiveRun &run : runs)
            Console::out(runText(run));
    }
    co_return ExitOk;
}
