/*
 * Runs the engine's scan over copies of two shared real libraries, read through
 * PhotosLibraryReader, and compares the scan's category counts, byte totals, eligible and cloud
 * lists and date range with fixed figures. Each case builds a ReaderEngine, which copies the
 * library into the fixture's folder and makes the engine over a reader of that copy. It then scans
 * once to obtain access and calls scanLibrary with the row's settings, waiting for the result.
 * Rows whose shared library is not installed are skipped.
 */
#include "EngineFixture.h"
#include "LibraryFixtures.h"
#include "TestEnvironment.h"

#include "engine/OrvaneViewModel.h"
#include "platform/PhotosLibraryReader.h"

#include <QCoro/QCoroTask>

// The engine's scan over the real test libraries, through the database reader.
class ReaderScanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanFigures_data();
    void scanFigures();
    void eligibleAssetsOfTheFarCutoff_data();
    void eligibleAssetsOfTheFarCutoff();
};

namespace {

// The engine over a copy of a real library, through the database reader.
struct ReaderEngine : EngineFixture {
    explicit ReaderEngine(const QString &library) {
        // The engine reads a copy in the fixture's folder, never the shared library itself.
        makeEngine(&openReader(LibraryFixtures::copyLibrary(library, dir.path())));
    }

    // Scans once so that the engine holds the access the scan asked for.
    bool authorize() {
        // Waits up to 10 s for the Ready phase; returns false on a timeout or when access is not
        // granted.
        engine->startScan();
        return QTest::qWaitFor([this] { return engine->phase() == AppPhase::Ready; }, 10000) &&
               engine->authorization().granted();
    }
};

// The trailing Z in each literal makes the result UTC; text that does not parse gives an invalid
// QDateTime.
QDateTime utc(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

void ReaderScanTest::scanFigures_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QDateTime>("cutoff");
    QTest::addColumn<bool>("skipFavourites");
    QTest::addColumn<bool>("protectAllAlbums");
    QTest::addColumn<bool>("videosOnly");
    QTest::addColumn<bool>("photosOnly");
    QTest::addColumn<bool>("localOnly");
    // tooRecent, favourited, inAlbum, wrongType, ready, optimised, bytes
    QTest::addColumn<QList<qint64>>("figures");

    const QString photos9 = QStringLiteral("Test-14.0.0.photoslibrary");
    const QString photos5 = QStringLiteral("Test-Cloud-10.15.6.photoslibrary");
    const QDateTime far = utc("2100-01-01T00:00:00Z");
    const QDateTime y2020 = utc("2020-01-01T00:00:00Z");
    const QDateTime y2019 = utc("2019-01-01T00:00:00Z");
    // One settings combination with the expected figures for each library; designated initialisers
    // leave unnamed flags false.
    struct Row {
        const char *name = "";
        QDateTime cutoff;
        bool skipFavourites = false;
        bool protectAllAlbums = false;
        bool videosOnly = false;
        bool photosOnly = false;
        bool localOnly = false;
        QList<qint64> photos9 = {};
        QList<qint64> photos5 = {};
    };
    // Figures follow the column order above; for example, the far cutoff on Photos 9 has 1 too
    // recent, 11 ready, 1 optimised only and 38510291 bytes.
    const Row rows[] = {
        {.name = "far cutoff",
         .cutoff = far,
         .photos9 = {1, 0, 0, 0, 11, 1, 38510291},
         .photos5 = {0, 0, 0, 0, 22, 0, 48497731}},
        {.name = "skip favourites",
         .cutoff = far,
         .skipFavourites = true,
         .photos9 = {1, 1, 0, 0, 10, 1, 38049808},
         .photos5 = {0, 0, 0, 0, 22, 0, 48497731}},
        {.name = "protect albums",
         .cutoff = far,
         .protectAllAlbums = true,
         .photos9 = {1, 0, 9, 0, 3, 0, 3652736},
         .photos5 = {0, 0, 1, 0, 21, 0, 45731059}},
        {.name = "videos only",
         .cutoff = far,
         .videosOnly = true,
         .photos9 = {1, 0, 0, 12, 0, 0, 0},
         .photos5 = {0, 0, 0, 17, 6, 0, 20180613}},
        {.name = "photos only, local only",
         .cutoff = far,
         .photosOnly = true,
         .localOnly = true,
         .photos9 = {1, 0, 0, 0, 11, 1, 38510291},
         .photos5 = {0, 0, 0, 6, 16, 0, 28317118}},
        {.name = "cutoff 2020",
         .cutoff = y2020,
         .photos9 = {6, 0, 0, 0, 7, 0, 5397000},
         .photos5 = {19, 0, 0, 0, 3, 0, 6937874}},
        {.name = "cutoff 2019, favourites and albums",
         .cutoff = y2019,
         .skipFavourites = true,
         .protectAllAlbums = true,
         .photos9 = {8, 0, 4, 0, 1, 0, 1262861},
         .photos5 = {22, 0, 0, 0, 1, 0, 3653707}},
    };
    // Each row becomes two test rows, named after the part of the library name before its first
    // dot, as in "Test-14: far cutoff".
    for (const Row &row : rows) {
        for (const auto &[library, figures] :
             {std::pair{photos9, row.photos9}, std::pair{photos5, row.photos5}}) {
            QTest::addRow("%s: %s", qPrintable(library.section(QLatin1Char('.'), 0, 0)), row.name)
                << library << row.cutoff << row.skipFavourites << row.protectAllAlbums << row.videosOnly
                << row.photosOnly << row.localOnly << figures;
        }
    }
}

void ReaderScanTest::scanFigures() {
    QFETCH(QString, library);
    QFETCH(QDateTime, cutoff);
    QFETCH(bool, skipFavourites);
    QFETCH(bool, protectAllAlbums);
    QFETCH(bool, videosOnly);
    QFETCH(bool, photosOnly);
    QFETCH(bool, localOnly);
    QFETCH(QList<qint64>, figures);
    SKIP_WITHOUT_SHARED_LIBRARY(source, library);
    ReaderEngine fixture(source);
    QVERIFY(fixture.authorize());

    ScanSettings settings;
    settings.cutoffDate = cutoff;
    settings.skipFavourites = skipFavourites;
    settings.protectAllAlbums = protectAllAlbums;
    settings.videosOnly = videosOnly;
    settings.photosOnly = photosOnly;
    settings.localOnly = localOnly;
    const OrvaneViewModel::ScanResult result = QCoro::waitFor(fixture.engine->scanLibrary(settings));
    const LibraryStats &stats = result.stats;
    // bytes is the sum of every size the scan reports.
    qint64 bytes = 0;
    for (const qint64 size : result.sizes)
        bytes += size;
    const QList<qint64> found{stats.tooRecent,      stats.favourited,    stats.inAlbum, stats.wrongType,
                              stats.readyOriginals, stats.optimisedOnly, bytes};
    QCOMPARE(found, figures);
    // The eligible list holds exactly the ready and optimised-only assets.
    QCOMPARE(result.eligible.size(), stats.readyOriginals + stats.optimisedOnly);
    // With localOnly set, no asset may be listed as cloud.
    if (localOnly)
        QVERIFY(result.cloud.isEmpty());
}

void ReaderScanTest::eligibleAssetsOfTheFarCutoff_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QDateTime>("oldest");
    QTest::addColumn<QDateTime>("newest");
    // The first eight characters of each cloud asset's identifier, in scan order.
    QTest::addColumn<QStringList>("cloud");

    QTest::newRow("Photos 9") << "Test-14.0.0.photoslibrary" << qint64(13) << utc("2017-06-20T07:48:56Z")
                              << utc("2020-09-19T21:36:26Z") << QStringList{"8E1D7BC9"};
    QTest::newRow("Photos 5, iCloud")
        << "Test-Cloud-10.15.6.photoslibrary" << qint64(23) << utc("2017-02-01T19:15:00Z")
        << utc("2020-03-08T02:18:11Z") << QStringList{};
}

void ReaderScanTest::eligibleAssetsOfTheFarCutoff() {
    QFETCH(QString, library);
    QFETCH(qint64, total);
    QFETCH(QDateTime, oldest);
    QFETCH(QDateTime, newest);
    QFETCH(QStringList, cloud);
    SKIP_WITHOUT_SHARED_LIBRARY(source, library);
    ReaderEngine fixture(source);
    QVERIFY(fixture.authorize());

    ScanSettings settings;
    settings.cutoffDate = utc("2100-01-01T00:00:00Z");
    settings.skipFavourites = false;
    settings.protectAllAlbums = false;
    const OrvaneViewModel::ScanResult result = QCoro::waitFor(fixture.engine->scanLibrary(settings));
    QCOMPARE(result.stats.total, total);
    QCOMPARE(result.stats.totalPhotos + result.stats.totalVideos, total);
    QVERIFY(result.stats.oldest && result.stats.newest);
    // Compared at whole-second precision.
    QCOMPARE(result.stats.oldest->toSecsSinceEpoch(), oldest.toSecsSinceEpoch());
    QCOMPARE(result.stats.newest->toSecsSinceEpoch(), newest.toSecsSinceEpoch());
    QStringList cloudIds;
    for (const PhotoAsset &asset : result.cloud)
        cloudIds.append(asset.localIdentifier.left(8));
    QCOMPARE(cloudIds, cloud);
    if (!cloud.isEmpty())
        QCOMPARE(result.sizes.value(result.cloud.constFirst().localIdentifier), 3869191);
    // What is counted nowhere (no date, a Live Photo) is what the categories leave out.
    const LibraryStats &s = result.stats;
    const qint64 counted =
        s.tooRecent + s.favourited + s.inAlbum + s.wrongType + s.readyOriginals + s.optimisedOnly;
    // Photos 9 counts every asset in a category, while the iCloud library leaves exactly one
    // uncounted.
    QCOMPARE(total - counted, library.startsWith(QStringLiteral("Test-Cloud")) ? 1 : 0);
}

ORVANE_TEST_MAIN(ReaderScanTest)
#include "ReaderScanTest.moc"
