/*
 * Runs the scan command through openAndScan, then prints either a JSON result or a plain
 * statistics table built from the engine's stats. Any failure was already printed by openAndScan,
 * and its exit status is returned unchanged.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/JsonOutput.h"
#include "cli/RuleOptions.h"
#include "cli/ScanRunner.h"

namespace {

QString statsText(const LibraryStats &s) {
    const auto row = [](const QString &label, qint64 value) {
        // A field width of -28 left-aligns the label in 28 columns, giving rows like "  Assets"
        // followed by padding and then the count.
        return QStringLiteral("  %1 %2\n").arg(label, -28).arg(value);
    };
    QString text = QStringLiteral("\nLibrary statistics\n");
    text += row(QStringLiteral("Assets"), s.total) + row(QStringLiteral("Photos"), s.totalPhotos) +
            row(QStringLiteral("Videos"), s.totalVideos) + row(QStringLiteral("Too recent"), s.tooRecent) +
            row(QStringLiteral("Favourites kept"), s.favourited) +
            row(QStringLiteral("In protected albums"), s.inAlbum) +
            row(QStringLiteral("Other type"), s.wrongType) +
            row(QStringLiteral("Eligible, on this computer"), s.readyOriginals) +
            row(QStringLiteral("Eligible, iCloud only"), s.optimisedOnly);
    text += QStringLiteral("  %1 %2\n")
                .arg(QStringLiteral("Size (GB)"), -28)
                .arg(QString::asprintf("%.2f", s.estimatedGB));
    // The Created row appears only when both the oldest and the newest date are known; both are
    // shown in UTC.
    if (s.oldest && s.newest) {
        text += QStringLiteral("  %1 %2 … %3\n")
                    .arg(QStringLiteral("Created"), -28)
                    .arg(s.oldest->toUTC().toString(Qt::ISODate), s.newest->toUTC().toString(Qt::ISODate));
    }
    return text;
}

} // namespace

QCoro::Task<int> runScanCommand(QStringList arguments) {
    QCommandLineParser parser;
    RuleOptions::add(parser);
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print the result as JSON after the log.")});
    if (!parseArguments(parser, arguments))
        co_return ExitUsage;
    const ScannedSession scanned = co_await openAndScan(parser);
    if (scanned.exitStatus != ExitOk)
        co_return scanned.exitStatus;
    // The engine belongs to scanned.session, which stays alive until this coroutine returns.
    const OrvaneViewModel &engine = *scanned.session->engine;
    if (parser.isSet(QStringLiteral("json")))
        JsonOutput::printScanResult(engine);
    else
        Console::out(statsText(engine.stats()));
    co_return ExitOk;
}
