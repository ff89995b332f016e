// Times the engine's whole scan of a large made-up library through the database
// reader, against one plain SQL pass over the same rows as the floor. The library
// is written by a child process so that its memory does not count.
//
//     bench_scan [asset count]      (default 250000)

#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/SampleLibraryWriter.h"
#include "platform/SqliteDatabase.h"

#include "PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>

namespace {

// CPU time of the whole process so far (all threads), in seconds.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The child's job: bench_scan --write <bundle> <asset count>.
int writeLibrary(const QString &bundle, int assetCount) {
    SampleLibraryOptions options;
    options.assetCount = assetCount;
    // Only the database is written, with no original files, because both the floor pass and the
    // scan read nothing but the database.
    options.withFiles = false;
    const Status written = writeSampleLibrary(bundle, options);
    if (!written)
        QTextStream(stderr) << "Cannot write the library: " << written.error().message << Qt::endl;
    return written ? 0 : 1;
}

// One pass over assets, their resources and album memberships, reading each row.
double floorSeconds(const QString &bundle, qint64 *rows) {
    QElapsedTimer timer;
    timer.start();
    // The SQLite URI parameter immutable=1 tells SQLite the file cannot change while it is open,
    // so the pass takes no locks and does no change checks.
    Result<SqliteDatabase> db =
        SqliteDatabase::open(SqliteDatabase::fileUri(bundle + QStringLiteral("/database/Photos.sqlite"),
                                                     QStringLiteral("immutable=1")),
                             false);
    // The two LEFT JOINs multiply rows. An asset with 2 resources and 3 album memberships yields 2
    // × 3 = 6 rows, and an asset with neither still yields one row, so the row count printed is at
    // least the asset count.
    Result<SqliteStatement> query = db.value().prepare(
        u"SELECT a.Z_PK, a.ZUUID, a.ZDATECREATED, a.ZKIND, a.ZFAVORITE, r.ZRESOURCETYPE, r.ZDATALENGTH, "
        u"r.ZLOCALAVAILABILITY, m.Z_28ALBUMS FROM ZASSET a "
        u"LEFT JOIN ZINTERNALRESOURCE r ON r.ZASSET = a.Z_PK "
        u"LEFT JOIN Z_28ASSETS m ON m.Z_3ASSETS = a.Z_PK");
    SqliteStatement &row = query.value();
    qint64 sum = 0;
    *rows = 0;
    while (row.step()) {
        // Every column is fetched and converted on each row, so the floor pays for reading each
        // value and not only for stepping.
        sum += row.int64(0) + row.utf8(1).size() + qint64(row.real(2)) + row.int64(3) + row.int64(4) +
               row.int64(5) + row.int64(6) + row.int64(7) + row.int64(8);
        ++*rows;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Testing the sum makes the result of the column reads observable, so that work is not dropped
    // as unused.
    if (sum == 42)
        std::puts("");
    return seconds;
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-bench-XXXXXX"));
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--write"))
        return writeLibrary(arguments.at(2), arguments.at(3).toInt());
    QTextStream out(stdout);
    const int assetCount = arguments.size() > 1 ? arguments.at(1).toInt() : 250000;

    const QString bundle = home.filePath(QStringLiteral("Bench.photoslibrary"));
    QElapsedTimer timer;
    timer.start();
    const QStringList writeArguments{QStringLiteral("--write"), bundle, QString::number(assetCount)};
    if (QProcess::execute(app.applicationFilePath(), writeArguments) != 0)
        return 1;
    out << "library of " << assetCount << " assets written in "
        << QString::number(timer.nsecsElapsed() / 1e9, 'f', 2) << " s (database "
        << QFileInfo(bundle + QStringLiteral("/database/Photos.sqlite")).size() / 1048576 << " MB)"
        << Qt::endl;

    qint64 rows = 0;
    // The CPU clock is read only after the child has exited. Each phase is the difference of two
    // readings, taken around that phase alone.
    double cpu = cpuSeconds();
    const double floor = floorSeconds(bundle, &rows);
    const double floorCpu = cpuSeconds() - cpu;
    out << "floor: one SQL pass over " << rows << " joined rows: " << QString::number(floor, 'f', 3)
        << " s (CPU " << QString::number(floorCpu, 'f', 3) << " s)" << Qt::endl;

    SSDExportDB ssdDB(home.filePath(QStringLiteral("ssd-exports.json")));
    GooglePhotosUploadDB googleDB(home.filePath(QStringLiteral("google-uploads.json")));
    PhotosLibraryReader reader(bundle, home.filePath(QStringLiteral("data")));
    OrvaneViewModel engine(
        EngineServices{.library = &reader, .ssdExportDB = &ssdDB, .googleUploadDB = &googleDB});
    QEventLoop loop;
    QObject::connect(&engine, &OrvaneViewModel::scanFinished, &loop, &QEventLoop::quit);
    timer.restart();
    cpu = cpuSeconds();
    engine.startScan();
    // If startScan has already finished on its own, scanFinished was emitted before exec could
    // run, and entering the loop would wait for a signal that will not come again.
    if (engine.phase() != AppPhase::Ready)
        loop.exec();
    const double scan = timer.nsecsElapsed() / 1e9;
    const double scanCpu = cpuSeconds() - cpu;
    const LibraryStats stats = engine.stats();

    out << "scan: " << stats.total << " assets in " << QString::number(scan, 'f', 3) << " s, "
        << QString::number(stats.total / scan, 'f', 0) << " assets/s, "
        << QString::number(scan / floor, 'f', 2) << " x the floor (CPU " << QString::number(scanCpu, 'f', 3)
        << " s, " << QString::number(scanCpu / floorCpu, 'f', 2) << " x the floor's)" << Qt::endl;
    out << "  tooRecent " << stats.tooRecent << ", favourited " << stats.favourited << ", inAlbum "
        << stats.inAlbum << ", ready " << stats.readyOriginals << ", iCloud " << stats.optimisedOnly
        << Qt::endl;
    // VmHWM is this process's peak since it started, so it covers the floor pass and the scan
    // together, but not the child.
    const double peak = peakMemoryMB();
    out << "peak memory: " << QString::number(peak, 'f', 0) << " MB" << Qt::endl;
    timer.restart();
    // The library is loaded a second time, after the peak has been read, to time the database read
    // on its own without raising the printed peak.
    const Result<SnapshotPointer> again = PhotosDatabase::load(bundle);
    out << "  of which reading the library: about " << QString::number(timer.nsecsElapsed() / 1e9, 'f', 3)
        << " s (" << (again ? again.value()->assets.size() : 0) << " asset rows)" << Qt::endl;
    // All three targets must hold. For example, a scan of 1.5 s against a floor of 0.6 s passes
    // both time targets, since 1.5 ≤ 2 and 1.5 ≤ 1.8.
    const bool met = scan <= 2.0 && scan <= 3 * floor && peak < 300;
    out << (met ? "targets met" : "targets NOT met") << " (scan <= 2 s, <= 3 x floor, peak < 300 MB)"
        << Qt::endl;
    // The exit status reports only whether the library could be written, not whether the targets
    // were met.
    return 0;
}
