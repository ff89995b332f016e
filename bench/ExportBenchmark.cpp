// Times a full export of a sample library of 4 MB originals through the whole
// pipeline (scan, the osxphotos stand-in, records), against `cp -r` of the same
// originals in the same run, then a second export with everything already archived.
// It does so twice: with every original in the library, then with some only in
// iCloud, which adds their downloads and the settle wait. With every original in the
// library, a first export that records no content digests shows what the digests cost.
//
// With --tool, the export tool is that program (the real osxphotos): then the tool alone,
// run with the export's command line over the same assets, is timed against Orvane's
// whole export with it, in alternating rounds, and the medians give Orvane's overhead.
//
//     bench_export [asset count] [--tool PATH [--rounds N]]      (default 500 assets, 3 rounds)

#include "engine/OrvaneViewModel.h"
#include "export/OsxphotosCommand.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/AppPaths.h"
#include "platform/AssetUUID.h"
#include "platform/Config.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/SampleLibraryWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace {

struct ExportTiming {
    double scanSeconds = 0;
    double exportSeconds = 0;
    qint64 exported = 0;
    qint64 skipped = 0;
    QStringList eligibleUuids; // what the scan found to export
};

ExportTiming exportLibrary(const QString &library, const QString &dest, const QString &work,
                           bool recordDigests = true) {
    PhotosLibraryReader reader(library, AppPaths::dataDirectory());
    SSDExportDB ssdDB(work + QStringLiteral("/ssd-exports.json"));
    GooglePhotosUploadDB googleDB(work + QStringLiteral("/google-uploads.json"));
    OrvaneViewModel engine(
        EngineServices{.library = &reader, .ssdExportDB = &ssdDB, .googleUploadDB = &googleDB});
    engine.setCutoffOverride(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
    engine.setSkipFavourites(false);
    engine.setProtectAllAlbums(false);
    engine.setDestinationURL(QUrl::fromLocalFile(dest));
    engine.exportTuning.recordDigests = recordDigests;

    ExportTiming timing;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&engine, &OrvaneViewModel::scanFinished, &loop, &QEventLoop::quit);
    QObject::connect(&engine, &OrvaneViewModel::exportFinished, &loop, &QEventLoop::quit);
    engine.startScan();
    loop.exec();
    timing.scanSeconds = clock.nsecsElapsed() / 1e9;
    for (const PhotoAsset &asset : std::as_const(engine.eligibleAssets))
        timing.eligibleUuids.append(assetUUID(asset.localIdentifier));
    clock.restart();
    engine.startExport();
    loop.exec();
    timing.exportSeconds = clock.nsecsElapsed() / 1e9;
    timing.exported = engine.exportedCount();
    timing.skipped = engine.skippedCount();
    return timing;
}

// Starts each timed step from the same place: nothing dirty, nothing cached (when the
// kernel lets us drop the cache; as root it does).
void settleDisks() {
    QProcess::execute(QStringLiteral("sync"), {});
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (drop.open(QIODevice::WriteOnly))
        drop.write("3\n");
}

double copySeconds(const QStringList &sources, const QString &dest) {
    QDir().mkpath(dest);
    QElapsedTimer clock;
    clock.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), QStringList{QStringLiteral("-r")} + sources + QStringList{dest});
    cp.waitForFinished(-1);
    QProcess::execute(QStringLiteral("sync"), {});
    return clock.nsecsElapsed() / 1e9;
}

struct LibraryRun {
    double copyBefore = 0;
    double copyAfter = 0;
    double copy() const { return (copyBefore + copyAfter) / 2; }
    ExportTiming first;
    ExportTiming second;
    std::optional<ExportTiming> firstWithoutDigests;
};

// Writes a library of `assetCount` 4 MB originals under `work`, copies its originals
// with cp -r, then exports it twice.
std::optional<LibraryRun> benchLibrary(const QString &work, int assetCount, bool withCloudOnly) {
    QDir().mkpath(work);
    const QString library = work + QStringLiteral("/Bench.photoslibrary");
    SampleLibraryOptions options;
    options.assetCount = assetCount;
    options.originalSize = 4 * 1024 * 1024;
    options.withCloudOnly = withCloudOnly;
    if (const Status written = writeSampleLibrary(library, options); !written) {
        QTextStream(stderr) << "Cannot write the library: " << written.error().message << Qt::endl;
        return std::nullopt;
    }
    Config::setOverride(QStringLiteral("ov.photosLibraryPath"), library);
    QStringList originals{library + QStringLiteral("/originals")};
    if (withCloudOnly)
        originals.append(library + QStringLiteral("/orvane-icloud"));

    // The disk's speed drifts during a run: one copy before the export and one after
    // it, and the export is compared with their mean.
    LibraryRun run;
    const QString copy = work + QStringLiteral("/copy");
    settleDisks();
    run.copyBefore = copySeconds(originals, copy);
    QDir(copy).removeRecursively();
    if (!withCloudOnly) {
        const QString plain = work + QStringLiteral("/ArchiveWithoutDigests");
        QDir().mkpath(plain);
        settleDisks();
        run.firstWithoutDigests = exportLibrary(library, plain, work, false);
        QDir(plain).removeRecursively();
    }
    const QString dest = work + QStringLiteral("/Archive");
    QDir().mkpath(dest);
    settleDisks();
    run.first = exportLibrary(library, dest, work);
    settleDisks();
    run.copyAfter = copySeconds(originals, copy);
    settleDisks();
    run.second = exportLibrary(library, dest, work);
    QDir(work).removeRecursively();
    return run;
}

void report(QTextStream &out, const LibraryRun &run) {
    out << QString::asprintf("  cp -r of the originals: %6.2f s (%.2f s before the export, %.2f s after)\n",
                             run.copy(), run.copyBefore, run.copyAfter);
    out << QString::asprintf(
        "  first export:  scan %5.2f s, export %6.2f s (%lld files written) = %.2f x cp\n",
        run.first.scanSeconds, run.first.exportSeconds, run.first.exported,
        run.first.exportSeconds / run.copy());
    if (run.firstWithoutDigests) {
        out << QString::asprintf("  first export without content digests: export %6.2f s; with them = %.2f x "
                                 "without\n",
                                 run.firstWithoutDigests->exportSeconds,
                                 run.first.exportSeconds / run.firstWithoutDigests->exportSeconds);
    }
    out << QString::asprintf(
        "  second export: scan %5.2f s, export %6.2f s (%lld up to date) = %.3f x first\n",
        run.second.scanSeconds, run.second.exportSeconds, run.second.skipped,
        run.second.exportSeconds / run.first.exportSeconds);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The export tool alone with the export's own command line, over the assets an export
// gives it, into a fresh folder.
double toolSeconds(const QString &tool, const QString &library, const QStringList &uuids,
                   const QString &work) {
    QDir().mkpath(work + QStringLiteral("/dest"));
    QFile list(work + QStringLiteral("/uuids.txt"));
    if (!list.open(QIODevice::WriteOnly) || list.write(uuids.join(QLatin1Char('\n')).toUtf8()) < 0)
        return -1;
    list.close();
    const OsxphotosCommand command{
        .destinationPath = work + QStringLiteral("/dest"),
        .reportPath = work + QStringLiteral("/report.json"),
        .exportStatePath = work + QStringLiteral("/exportdb.db"),
        .libraryPath = library,
        .uuidListPath = list.fileName(),
        .uuids = uuids,
    };
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setWorkingDirectory(work);
    QElapsedTimer clock;
    clock.start();
    process.start(tool, command.arguments());
    process.waitForFinished(-1);
    QProcess::execute(QStringLiteral("sync"), {});
    return process.exitCode() == 0 ? clock.nsecsElapsed() / 1e9 : -1;
}

// Orvane's export against the tool alone, in alternating rounds on the same library.
int benchAgainstTool(QTextStream &out, const QString &work, int assetCount, const QString &tool, int rounds) {
    const QString library = work + QStringLiteral("/Bench.photoslibrary");
    SampleLibraryOptions options;
    options.assetCount = assetCount;
    options.originalSize = 4 * 1024 * 1024;
    options.withCloudOnly = false;
    if (const Status written = writeSampleLibrary(library, options); !written) {
        out << "Cannot write the library: " << written.error().message << Qt::endl;
        return 1;
    }
    Config::setOverride(QStringLiteral("ov.photosLibraryPath"), library);
    Config::setOverride(QStringLiteral("ov.osxphotosPath"), tool);
    QList<double> alone;
    QList<double> orvane;
    QStringList uuids;
    for (int round = 0; round < rounds; ++round) {
        // Orvane goes first in the first round, so the tool is given what Orvane gives it;
        // then the order alternates.
        const bool orvaneFirst = round % 2 == 0;
        for (const bool runOrvane : {orvaneFirst, !orvaneFirst}) {
            const QString folder =
                work + QStringLiteral("/round-%1-%2").arg(round).arg(runOrvane ? "orvane" : "tool");
            QDir().mkpath(folder + QStringLiteral("/dest"));
            settleDisks();
            if (runOrvane) {
                const ExportTiming timing = exportLibrary(library, folder + QStringLiteral("/dest"), folder);
                orvane.append(timing.exportSeconds);
                uuids = timing.eligibleUuids;
            } else {
                alone.append(toolSeconds(tool, library, uuids, folder));
            }
            QDir(folder).removeRecursively();
        }
    }
    if (*std::min_element(alone.begin(), alone.end()) < 0) {
        out << "the tool failed" << Qt::endl;
        return 1;
    }
    out << "library of " << assetCount << " originals of 4 MB, exported by " << tool << ":\n";
    for (int round = 0; round < rounds; ++round)
        out << QString::asprintf("  round %d: the tool alone %6.2f s, Orvane's export with it %6.2f s\n",
                                 round + 1, alone.at(round), orvane.at(round));
    out << QString::asprintf("  medians: the tool alone %.2f s, Orvane %.2f s = %.3f x the tool\n",
                             median(alone), median(orvane), median(orvane) / median(alone));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const int assetCount = !arguments.isEmpty() && !arguments.constFirst().startsWith(QLatin1String("--"))
                               ? arguments.constFirst().toInt()
                               : 500;
    const qsizetype toolAt = arguments.indexOf(QStringLiteral("--tool"));
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    QTextStream out(stdout);
    Config::setOverride(QStringLiteral("ov.osxphotosPath"),
                        QCoreApplication::applicationDirPath() + QStringLiteral("/osxphotos-standin"));

    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench-export-XXXXXX"));
    // Everything the engine keeps goes into the temporary folder.
    qputenv("XDG_DATA_HOME", (work.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (work.path() + QStringLiteral("/config")).toUtf8());
    if (toolAt >= 0 && toolAt + 1 < arguments.size()) {
        const int rounds =
            roundsAt >= 0 && roundsAt + 1 < arguments.size() ? arguments.at(roundsAt + 1).toInt() : 3;
        return benchAgainstTool(out, work.filePath(QStringLiteral("tool")), assetCount,
                                QFileInfo(arguments.at(toolAt + 1)).absoluteFilePath(), std::max(rounds, 1));
    }

    // Every original in the library: the export against a plain copy of the same files.
    const std::optional<LibraryRun> local =
        benchLibrary(work.filePath(QStringLiteral("local")), assetCount, false);
    if (!local)
        return 1;
    out << "library of " << assetCount << " originals of 4 MB, all in the library:\n";
    report(out, *local);
    out.flush();

    // Some originals only in iCloud: they are fetched into the library in chunks and
    // each chunk waits a fixed 3 s for Photos to settle before its export.
    const std::optional<LibraryRun> mixed =
        benchLibrary(work.filePath(QStringLiteral("mixed")), assetCount, true);
    if (!mixed)
        return 1;
    out << "the same library with some originals only in iCloud (fetched in chunks):\n";
    report(out, *mixed);
    out << QString::asprintf("  first export without its 3 s settle wait: %6.2f s = %.2f x cp\n",
                             mixed->first.exportSeconds - 3.0,
                             (mixed->first.exportSeconds - 3.0) / mixed->copy());
    return 0;
}
