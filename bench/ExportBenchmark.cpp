// Times a full export of a sample library of 4 MB originals through the whole
// pipeline (scan, the osxphotos stand-in, records), against `cp -r` of the same
// originals in the same run, then a second export with everything already archived.
// It does so twice: with every original in the library, then with some only in
// iCloud, which adds their downloads and the settle wait. With every original in the
// library, a first export that records no content digests shows what the digests cost.
//
//     bench_export [asset count]      (default 500)

#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/AppPaths.h"
#include "platform/Config.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/SampleLibraryWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

namespace {

struct ExportTiming {
    double scanSeconds = 0;
    double exportSeconds = 0;
    qint64 exported = 0;
    qint64 skipped = 0;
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

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int assetCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    QTextStream out(stdout);
    Config::setOverride(QStringLiteral("ov.osxphotosPath"),
                        QCoreApplication::applicationDirPath() + QStringLiteral("/osxphotos-standin"));

    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench-export-XXXXXX"));
    // Everything the engine keeps goes into the temporary folder.
    qputenv("XDG_DATA_HOME", (work.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (work.path() + QStringLiteral("/config")).toUtf8());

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
