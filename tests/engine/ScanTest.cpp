/*
 * Tests the scan over a FakePhotoLibrary. It checks how the rules sort each asset into one counted
 * bucket, which assets count as ready or as iCloud-only, local-only mode, progress signals,
 * refused access, the reset at each scan start, and the album list. Each test fills the fake
 * library first, then builds the engine with makeEngine and applies settings. It calls f.scan
 * before reading stats, eligible lists, sizes and log lines.
 */
#include "EngineFixture.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

class ScanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rulesApplyInOrder();
    void rulesApplyInOrder_data();
    void uncountedAssets();
    void localOnlyKeepsCloudAssetsEligibleButUnlisted();
    void progressEvery150Assets();
    void progressEvery150Assets_data();
    void refusedAccess_data();
    void refusedAccess();
    void startScanResetsResults();
    void albumsForThePicker();
};

// One asset per rule, each caught by the first rule that applies.
static void addRuleAssets(FakePhotoLibrary &library) {
    // RECENT falls after the cutoff that rulesApplyInOrder pins, and ATCUTOFF sits exactly on it;
    // only RECENT is counted too recent. VIDEO, added with false, is the asset counted as
    // optimised-only in every row where it passes the rules.
    library.addAsset("RECENT", MediaType::Image, "2024-06-01T00:00:00Z", 10, true);
    library.addAsset("ATCUTOFF", MediaType::Image, "2020-01-01T00:00:00Z", 20, true);
    library.addAsset("FAV", MediaType::Image, "2010-01-01T00:00:00Z", 30, true).asset.isFavorite = true;
    library.addAsset("ALBUM", MediaType::Image, "2010-01-01T00:00:00Z", 40, true).albumIds = {"A1"};
    library.addAsset("OTHERALBUM", MediaType::Image, "2010-01-01T00:00:00Z", 50, true).albumIds = {"A2"};
    library.addAsset("VIDEO", MediaType::Video, "2011-01-01T00:00:00Z", 60, false);
    // A favourite inside an album is counted once, as a favourite.
    auto &both = library.addAsset("FAVALBUM", MediaType::Image, "2012-01-01T00:00:00Z", 70, true);
    both.asset.isFavorite = true;
    both.albumIds = {"A1"};
}

// Worked example for defaults. RECENT is too recent (1), and FAV and FAVALBUM are favourited (2).
// ALBUM and OTHERALBUM are in albums (2) because all albums are protected. That leaves ATCUTOFF
// ready and VIDEO optimised. In "chosen album" only A2 is skipped, so FAVALBUM, in A1, becomes
// eligible and ready rises to 4. Each type filter turns the other type's survivor into wrongType.
void ScanTest::rulesApplyInOrder_data() {
    QTest::addColumn<bool>("skipFavourites");
    QTest::addColumn<bool>("protectAll");
    QTest::addColumn<QStringList>("albums");
    QTest::addColumn<bool>("photosOnly");
    QTest::addColumn<bool>("videosOnly");
    // tooRecent, favourited, inAlbum, wrongType, ready, optimised
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QStringList>("eligible");

    QTest::newRow("defaults") << true << true << QStringList{} << false << false
                              << QList<qint64>{1, 2, 2, 0, 1, 1} << QStringList{"ATCUTOFF", "VIDEO"};
    QTest::newRow("nothing protected")
        << false << false << QStringList{} << false << false << QList<qint64>{1, 0, 0, 0, 5, 1}
        << QStringList{"ATCUTOFF", "FAV", "ALBUM", "OTHERALBUM", "VIDEO", "FAVALBUM"};
    QTest::newRow("chosen album") << false << false << QStringList{"A2"} << false << false
                                  << QList<qint64>{1, 0, 1, 0, 4, 1}
                                  << QStringList{"ATCUTOFF", "FAV", "ALBUM", "VIDEO", "FAVALBUM"};
    QTest::newRow("photos only") << true << true << QStringList{} << true << false
                                 << QList<qint64>{1, 2, 2, 1, 1, 0} << QStringList{"ATCUTOFF"};
    QTest::newRow("videos only") << true << true << QStringList{} << false << true
                                 << QList<qint64>{1, 2, 2, 1, 0, 1} << QStringList{"VIDEO"};
    QTest::newRow("both filters exclude everything left")
        << true << true << QStringList{} << true << true << QList<qint64>{1, 2, 2, 2, 0, 0} << QStringList{};
}

// The pinned cutoff keeps tooRecent from depending on today's date. The totals of 7, 6 and 1 hold
// in every row, whatever the rules remove.
void ScanTest::rulesApplyInOrder() {
    QFETCH(bool, skipFavourites);
    QFETCH(bool, protectAll);
    QFETCH(QStringList, albums);
    QFETCH(bool, photosOnly);
    QFETCH(bool, videosOnly);
    QFETCH(QList<qint64>, counts);
    QFETCH(QStringList, eligible);

    EngineFixture f;
    addRuleAssets(f.library);
    OrvaneViewModel &engine = f.makeEngine();
    engine.setCutoffOverride(QDateTime::fromString("2020-01-01T00:00:00Z", Qt::ISODate));
    engine.setSkipFavourites(skipFavourites);
    engine.setProtectAllAlbums(protectAll);
    engine.setAlbumsToSkip(QSet<QString>(albums.begin(), albums.end()));
    engine.setPhotosOnly(photosOnly);
    engine.setVideosOnly(videosOnly);
    f.scan();

    const LibraryStats s = engine.stats();
    QCOMPARE(
        (QList<qint64>{s.tooRecent, s.favourited, s.inAlbum, s.wrongType, s.readyOriginals, s.optimisedOnly}),
        counts);
    // Ids come back in the order the scan listed them, which the expected lists follow.
    QStringList ids;
    for (const PhotoAsset &asset : engine.eligibleAssets)
        ids.append(assetUUID(asset.localIdentifier));
    QCOMPARE(ids, eligible);
    QCOMPARE(engine.eligibleCount(), eligible.size());
    QCOMPARE(s.total, 7);
    QCOMPARE(s.totalPhotos, 6);
    QCOMPARE(s.totalVideos, 1);
}

// Only NOSIZE counts as ready and only NOAVAILABILITY as iCloud-only. LIVE, NORESOURCE and NODATE
// count towards the total but neither bucket. assetFileSizes holds just those two, with NOSIZE's
// missing size kept as 0. The estimate of 1073741824 + 0 bytes gives 1.0, that is 1024³ bytes per
// GB, logged as "1.00 GB" in a green line.
void ScanTest::uncountedAssets() {
    EngineFixture f;
    f.library.addAsset("NODATE", MediaType::Image, "", 1, true);
    auto &live = f.library.addAsset("LIVE", MediaType::Image, "2001-01-01T00:00:00Z", 2, true);
    live.resources.append(AssetResource{ResourceType::PairedVideo, "LIVE.MOV", 5, true});
    f.library.addAsset("NORESOURCE", MediaType::Video, "2001-01-01T00:00:00Z", 3, true).resources = {
        AssetResource{ResourceType::Photo, "STILL.JPG", 3, true}};
    f.library.addAsset("NOSIZE", MediaType::Image, "2001-01-01T00:00:00Z", 0, true)
        .resources.first()
        .fileSize = std::nullopt;
    f.library.addAsset("NOAVAILABILITY", MediaType::Image, "2002-01-01T00:00:00Z", 1073741824, true)
        .resources.first()
        .locallyAvailable = std::nullopt;
    OrvaneViewModel &engine = f.makeEngine();
    engine.setCutoffOverride(QDateTime::fromString("2020-01-01T00:00:00Z", Qt::ISODate));
    f.scan();

    const LibraryStats s = engine.stats();
    QCOMPARE(s.total, 5);
    QCOMPARE(s.readyOriginals, 1);
    QCOMPARE(s.optimisedOnly, 1); // availability unknown counts as iCloud-only
    QCOMPARE(engine.assetFileSizes.value("NOSIZE/L0/001", -1), 0);
    QCOMPARE(engine.assetFileSizes.size(), 2);
    QCOMPARE(s.estimatedGB, 1.0);
    QCOMPARE(s.oldest->toUTC(), QDateTime::fromString("2001-01-01T00:00:00Z", Qt::ISODate));
    QCOMPARE(s.newest->toUTC(), QDateTime::fromString("2002-01-01T00:00:00Z", Qt::ISODate));
    QCOMPARE(f.logTexts().last(), "Found 1 originals + 1 to download from iCloud (1.00 GB total)");
    QCOMPARE(f.engine->logLines().last().colour, LogColour::Green);
}

// In local-only mode CLOUD is still eligible, sized and counted as optimised-only. It appears in
// neither the local nor the cloud list, and the summary line notes the skip.
void ScanTest::localOnlyKeepsCloudAssetsEligibleButUnlisted() {
    EngineFixture f;
    f.library.addAsset("LOCAL", MediaType::Image, "2001-01-01T00:00:00Z", 100, true);
    f.library.addAsset("CLOUD", MediaType::Image, "2001-01-02T00:00:00Z", 200, false);
    OrvaneViewModel &engine = f.makeEngine();
    engine.setLocalOnly(true);
    f.scan();

    QCOMPARE(engine.stats().optimisedOnly, 1);
    QCOMPARE(engine.eligibleAssets.size(), 2);
    QCOMPARE(engine.eligibleLocalAssets.size(), 1);
    QVERIFY(engine.eligibleCloudAssets.isEmpty());
    QVERIFY(engine.assetFileSizes.contains("CLOUD/L0/001"));
    QVERIFY(f.logTexts().last().endsWith(" (iCloud assets skipped — local only mode)"));
}

// A progress update is expected after each 150th asset, plus the final 1.0. For 301 assets that
// gives 150/301, 300/301 and 1.0; for 149 only the final value.
void ScanTest::progressEvery150Assets_data() {
    QTest::addColumn<int>("assets");
    QTest::addColumn<QList<double>>("updates");
    QTest::newRow("149") << 149 << QList<double>{1.0};
    QTest::newRow("150") << 150 << QList<double>{1.0}; // once in the walk, then the end value is no change
    QTest::newRow("301") << 301 << QList<double>{150.0 / 301, 300.0 / 301, 1.0};
}

void ScanTest::progressEvery150Assets() {
    QFETCH(int, assets);
    QFETCH(QList<double>, updates);
    EngineFixture f;
    for (int i = 0; i < assets; ++i)
        f.library.addAsset(QString::number(i), MediaType::Image, "2001-01-01T00:00:00Z", 1, true);
    OrvaneViewModel &engine = f.makeEngine();
    QList<double> seen;
    connect(&engine, &OrvaneViewModel::scanProgressChanged, this,
            [&] { seen.append(engine.scanProgress()); });
    f.scan();
    // Every 0.0 is dropped, so the list holds only in-walk and final values.
    seen.removeAll(0.0); // the reset at the start
    QCOMPARE(seen, updates);
    QCOMPARE(engine.scanTotal(), assets);
}

void ScanTest::refusedAccess_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("logged");
    // A reason is the whole story; a bare refusal is named as one.
    QTest::newRow("with a reason") << "Photos 4 libraries are not supported"
                                   << "✗ Photos 4 libraries are not supported";
    QTest::newRow("without a reason") << QString() << "Photos access denied.";
}

// When authorization is denied the scan logs the request and one red line, leaves stats and
// eligible assets empty, and ends in Ready rather than Idle.
void ScanTest::refusedAccess() {
    QFETCH(QString, reason);
    QFETCH(QString, logged);
    EngineFixture f;
    f.library.addAsset("A", MediaType::Image, "2001-01-01T00:00:00Z", 1, true);
    f.library.authorization = {AuthorizationStatus::Denied, reason};
    f.scan();
    QCOMPARE(f.logTexts(), (QStringList{"Requesting Photos access…", logged}));
    QCOMPARE(f.engine->logLines().at(1).colour, LogColour::Red);
    QCOMPARE(f.engine->stats(), LibraryStats{});
    QVERIFY(f.engine->eligibleAssets.isEmpty());
    QCOMPARE(f.engine->phase(), AppPhase::Ready);
}

// The second scan's two count signals show the list is emptied before it is refilled. The log
// restarts with the access request, dropping "old line", and the verified and settings-changed
// flags are both cleared by a scan.
void ScanTest::startScanResetsResults() {
    EngineFixture f;
    f.library.addAsset("A", MediaType::Image, "2001-01-01T00:00:00Z", 1, true);
    OrvaneViewModel &engine = f.makeEngine();
    engine.appendLog("old line", LogColour::Red);
    engine.setExportVerified(true);
    engine.setSettingsChangedAfterScan(true);
    f.scan();
    QCOMPARE(engine.eligibleCount(), 1);
    QSignalSpy counts(&engine, &OrvaneViewModel::eligibleCountChanged);
    f.scan();
    QCOMPARE(counts.size(), 2); // emptied as the scan starts, then counted again
    QCOMPARE(f.logTexts().first(), "Requesting Photos access…");
    QVERIFY(!engine.exportVerified());
    QVERIFY(!engine.settingsChangedAfterScan());

    // A rule changed during the scan marks the results as stale; the snapshot still holds.
    engine.setSkipFavourites(false);
    engine.markSettingsChanged();
    QVERIFY(engine.settingsChangedAfterScan());
}

// An album without a title is left out; the titled ones keep the library's order.
void ScanTest::albumsForThePicker() {
    EngineFixture f;
    f.library.albums = {
        {"B/L0/040", QString("Beach")}, {"N/L0/040", std::nullopt}, {"T/L0/040", QString("Trip")}};
    OrvaneViewModel &engine = f.makeEngine();
    QCoro::waitFor(engine.loadAlbums());
    QCOMPARE(engine.availableAlbums(), (AlbumList{{"B/L0/040", "Beach"}, {"T/L0/040", "Trip"}}));
}

ORVANE_TEST_MAIN(ScanTest)
#include "ScanTest.moc"
