// Times a full export of a sample library of 4 MB originals through the whole
// pipeline (scan, iCloud downloads, the osxphotos stand-in, records), against `cp -r`
// of the same originals in the same run, then a second export with everything already
// archived.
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

namespace {

struct ExportTiming {
    double scanSeconds = 0;
    double exportSeconds = 0;
    qint64 exported = 0;
    qint64 skipped = 0;
};

ExportTiming exportLibrary(const QString &library, const QString &dest, const QString &work) {
    PhotosLibraryReader reader(library, AppPaths::dataDirectory());
    SSDExportDB ssdDB(work + QStringLiteral("/ssd-exports.json"));
    GooglePhotosUploadDB googleDB(work + QStringLiteral("/google-uploads.json"));
    OrvaneViewModel engine(EngineServices{&reader, nullptr, &ssdDB, &googleDB});
    engine.setCutoffOverride(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
    engine.setSkipFavourites(false);
    engine.setProtectAllAlbums(false);
    engine.setDestinationURL(QUrl::fromLocalFile(dest));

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

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int assetCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench-export-XXXXXX"));
    QTextStream out(stdout);

    // Everything the engine keeps goes into the temporary folder.
    qputenv("XDG_DATA_HOME", (work.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (work.path() + QStringLiteral("/config")).toUtf8());
    const QString library = work.path() + QStringLiteral("/Bench.photoslibrary");
    SampleLibraryOptions options;
    options.assetCount = assetCount;
    options.originalSize = 4 * 1024 * 1024;
    if (const Status written = writeSampleLibrary(library, options); !written) {
        out << "Cannot write the library: " << written.error.message << Qt::endl;
        return 1;
    }
    Config::setOverride(QStringLiteral("ov.photosLibraryPath"), library);
    Config::setOverride(QStringLiteral("ov.osxphotosPath"),
                        QCoreApplication::applicationDirPath() + QStringLiteral("/osxphotos-standin"));

    settleDisks();
    const double copy =
        copySeconds({library + QStringLiteral("/originals"), library + QStringLiteral("/orvane-icloud")},
                    work.path() + QStringLiteral("/copy"));
    const QString dest = work.path() + QStringLiteral("/Archive");
    QDir().mkpath(dest);
    settleDisks();
    const ExportTiming first = exportLibrary(library, dest, work.path());
    settleDisks();
    const ExportTiming second = exportLibrary(library, dest, work.path());

    out << "assets: " << assetCount << " originals of 4 MB\n";
    out << QString::asprintf("cp -r of the originals:        %6.2f s\n", copy);
    out << QString::asprintf("first export:  scan %5.2f s, export %6.2f s (%lld files written) = %.2f x cp\n",
                             first.scanSeconds, first.exportSeconds, first.exported,
                             first.exportSeconds / copy);
    // The run waits a fixed 3 s for Photos to settle before each iCloud chunk.
    out << QString::asprintf("               without its one 3 s settle wait: %6.2f s = %.2f x cp\n",
                             first.exportSeconds - 3.0, (first.exportSeconds - 3.0) / copy);
    out << QString::asprintf("second export: scan %5.2f s, export %6.2f s (%lld up to date) = %.3f x first\n",
                             second.scanSeconds, second.exportSeconds, second.skipped,
                             second.exportSeconds / first.exportSeconds);
    return 0;
}
