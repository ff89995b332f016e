/*
 * Qt Test cases for PhotosLibraryReader, run against either a freshly written sample library or a
 * copy of a shared real library, each placed in its own numbered folder under one temporary
 * directory. Each case builds a reader from a bundle path and a data directory, drives its
 * coroutines to completion with QCoro::waitFor or wait(), and checks the results against direct
 * read-only SQLite queries, files on disk and hashes of every bundle file. The helpers fetch,
 * identifiers and named reduce fetch results to ordered identifier lists and find assets by the
 * filename of their first resource. Deletions are recorded in a journal under the data directory,
 * so they hide assets only from readers that share that directory. Comparing bundle hashes before
 * and after shows that reading, failed fetches and deletions leave the bundle's bytes as they
 * were.
 */
#include "LibraryFixtures.h"
#include "TestEnvironment.h"

#include "platform/PhotosLibraryReader.h"
#include "platform/SqliteDatabase.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace LibraryFixtures;

class PhotosLibraryReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fetchIsPhotoKitsDefaultFetch_data();
    void fetchIsPhotoKitsDefaultFetch();
    void authorization();
    void queriesReadTheLibraryWhenNeeded();
    void albums();
    void handlesSurviveRereading();
    void resourcesOfTheSample();
    void originalFetchedFromTheCloudStandIn_data();
    void originalFetchedFromTheCloudStandIn();
    void originalWithoutCloudCopyFails();
    void localOriginalAnswersOnceAndLater();
    void cancelledRequestStaysSilent();
    void deletionHidesAssetsForEveryReader();
    void deletionIsAllOrNothing();
    void unreadableJournal();
    void readerNeverChangesTheBundle();

private:
    // Each call writes into a new numbered subfolder, so no two samples share a bundle path; the
    // default gives 60 assets.
    QString freshSample(int assetCount = 60);
    // Holds every bundle and data folder of the run; QTemporaryDir removes it all when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Shared by most readers, which is how one reader's deletions become visible to another reader
    // built on the same bundle.
    QString m_dataDir;
    // Subfolder counter, also advanced by the cases that copy shared libraries; pre-incremented,
    // so the first folder is named "1".
    int m_next = 0;
};

void PhotosLibraryReaderTest::initTestCase() {
    // Only the path is computed here; nothing in this test creates the folder.
    m_dataDir = m_dir.filePath(QStringLiteral("data"));
}

QString PhotosLibraryReaderTest::freshSample(int assetCount) {
    const QString parent = m_dir.filePath(QString::number(++m_next));
    QDir().mkpath(parent);
    SampleLibraryOptions options;
    options.assetCount = assetCount;
    // writeSample returns the bundle path it created inside parent, and that path is what the
    // readers are built on.
    return writeSample(parent, options);
}

static QList<PhotoAsset> fetch(PhotoLibrary &library) {
    const Result<QList<PhotoAsset>> assets = wait(library.fetchAssets(false));
    // A failed fetch collapses to an empty list, so it shows up as a comparison mismatch in the
    // caller and not as a dereferenced error.
    return assets ? *assets : QList<PhotoAsset>{};
}

// Keeps fetch order, so comparing these lists checks the order as well as the membership.
static QStringList identifiers(const QList<PhotoAsset> &assets) {
    QStringList ids;
    for (const PhotoAsset &asset : assets)
        ids.append(asset.localIdentifier);
    return ids;
}

// Returns a pointer into the list passed in, valid only while that list lives unchanged, or null
// when no match is found. Only the first resource is matched, so the name of a paired video such
// as IMG_0003.MOV does not find its Live Photo.
static const PhotoAsset *named(const QList<PhotoAsset> &assets, PhotoLibrary &library,
                               const QString &filename) {
    for (const PhotoAsset &asset : assets) {
        const QList<AssetResource> resources = library.resources(asset);
        if (!resources.isEmpty() && resources.constFirst().originalFilename == filename)
            return &asset;
    }
    return nullptr;
}

// The query PhotoKit's default fetch amounts to, straight on the database.
static QStringList photoKitQuery(const QString &bundle, const QString &extraCondition = {}) {
    // Opened through a file URI with mode=ro, so this reference query cannot write to the bundle
    // it checks.
    Result<SqliteDatabase> db =
        SqliteDatabase::open(SqliteDatabase::fileUri(databasePath(bundle), "mode=ro"), false);
    // Uses whichever of the two asset table names the schema has, so one query serves both shared
    // libraries.
    const QString table =
        db.value().hasTable("ZASSET") ? QStringLiteral("ZASSET") : QStringLiteral("ZGENERICASSET");
    // Builds each identifier from ZUUID plus the "/L0/001" suffix and orders by creation date,
    // then Z_PK, so assets with equal dates still have a fixed order. extraCondition is spliced in
    // before ORDER BY, so it must begin with AND, as in "AND ZKIND = 0".
    Result<SqliteStatement> query = db.value().prepare(
        QStringLiteral(
            "SELECT ZUUID || '/L0/001' FROM %1 WHERE ZTRASHEDSTATE = 0 AND ZHIDDEN = 0 AND "
            "ZVISIBILITYSTATE = 0 AND ZSAVEDASSETTYPE IN (0, 1, 3, 5, 6, 10) AND (ZAVALANCHEUUID IS NULL "
            "OR ZAVALANCHEPICKTYPE = 0 OR (ZAVALANCHEPICKTYPE & 24) != 0) %2 ORDER BY ZDATECREATED, Z_PK")
            .arg(table, extraCondition));
    QStringList ids;
    // step() returns true once per row, and the loop ends when no row is left.
    while (query.value().step())
        ids.append(query.value().text(0));
    return ids;
}

void PhotosLibraryReaderTest::fetchIsPhotoKitsDefaultFetch_data() {
    QTest::addColumn<QString>("library");
    QTest::newRow("Photos 9") << "Test-14.0.0.photoslibrary";
    QTest::newRow("Photos 5, iCloud") << "Test-Cloud-10.15.6.photoslibrary";
    // An empty name selects a freshly written sample in place of a shared library.
    QTest::newRow("sample") << QString();
}

void PhotosLibraryReaderTest::fetchIsPhotoKitsDefaultFetch() {
    QFETCH(QString, library);
    QString bundle;
    if (library.isEmpty()) {
        // 300 assets, five times the default sample size.
        bundle = freshSample(300);
    } else {
        // Skips this row when the shared library is not installed; otherwise it declares source as
        // the path of that library.
        SKIP_WITHOUT_SHARED_LIBRARY(source, library);
        const QString parent = m_dir.filePath(QString::number(++m_next));
        QDir().mkpath(parent);
        // The reader works on a copy, so the shared library itself is never opened.
        bundle = copyLibrary(source, parent);
    }
    PhotosLibraryReader reader(bundle, m_dataDir);
    QVERIFY(QCoro::waitFor(reader.requestAuthorization(AccessLevel::ReadWrite)).granted());
    const QList<PhotoAsset> assets = fetch(reader);
    // The reader's identifiers and their order must equal the direct query's.
    QCOMPARE(identifiers(assets), photoKitQuery(bundle));
    // The test treats ZKIND 0 as images and ZKIND 1 as videos, so each count must equal the size
    // of the query with that filter added.
    QCOMPARE(*wait(reader.countAssets(MediaType::Image)), photoKitQuery(bundle, "AND ZKIND = 0").size());
    QCOMPARE(*wait(reader.countAssets(MediaType::Video)), photoKitQuery(bundle, "AND ZKIND = 1").size());
    for (const PhotoAsset &asset : assets) {
        QVERIFY(asset.mediaType == MediaType::Image || asset.mediaType == MediaType::Video);
        // An asset's handle is the database primary key of the record with the same local
        // identifier.
        QCOMPARE(asset.handle, reader.snapshot()->assetByLocalIdentifier(asset.localIdentifier)->pk);
    }
}

void PhotosLibraryReaderTest::authorization() {
    // A sample written normally is granted access with no reason text.
    PhotosLibraryReader sample(freshSample(), m_dataDir);
    const Authorization granted = QCoro::waitFor(sample.requestAuthorization(AccessLevel::ReadWrite));
    QCOMPARE(granted.status, AuthorizationStatus::Authorized);
    QVERIFY(granted.reason.isEmpty());

    // The folder exists but has no database, which is the case that must be denied.
    const QString empty = m_dir.filePath(QStringLiteral("Empty.photoslibrary"));
    QDir().mkpath(empty);
    PhotosLibraryReader nothing(empty, m_dataDir);
    const Authorization refused = QCoro::waitFor(nothing.requestAuthorization(AccessLevel::ReadWrite));
    QCOMPARE(refused.status, AuthorizationStatus::Denied);
    QCOMPARE(refused.reason, empty + QStringLiteral(" is not a Photos library: no database/Photos.sqlite"));
    // The refusal persists: a later fetch fails with exactly the reason the authorization gave.
    const Result<QList<PhotoAsset>> assets = wait(nothing.fetchAssets(false));
    QVERIFY(!assets.ok());
    QCOMPARE(assets.error().message, refused.reason);
}

void PhotosLibraryReaderTest::queriesReadTheLibraryWhenNeeded() {
    const QString library = freshSample();
    PhotosLibraryReader reader(library, m_dataDir);
    // Constructing a reader reads nothing, so the identity stays empty until the first query runs.
    QVERIFY(reader.libraryIdentity().isEmpty()); // nothing read yet
    const Result<QList<AssetCollection>> albums = wait(reader.fetchAlbums());
    QVERIFY(albums.ok());
    // fetchAlbums alone triggers the read, without a prior authorization request, and leaves a
    // snapshot behind.
    QVERIFY(!albums->isEmpty());
    QVERIFY(reader.snapshot());
    // The library's identity is the id its database keeps, wherever the folder is.
    QVERIFY(LibraryFixtures::execute(library, QStringLiteral("UPDATE Z_METADATA SET Z_UUID = 'STORE-ID'")));
    // The first reader already holds its snapshot, so a second reader is needed to read the
    // rewritten id.
    PhotosLibraryReader again(library, m_dataDir);
    QVERIFY(wait(again.fetchAlbums()).ok());
    QCOMPARE(again.libraryIdentity(), "STORE-ID");
}

void PhotosLibraryReaderTest::albums() {
    const QString library = freshSample();
    // Photos names new albums, but an album may still come without a title.
    QVERIFY(LibraryFixtures::execute(library, QStringLiteral("UPDATE ZGENERICALBUM SET ZTITLE = NULL "
                                                             "WHERE ZTITLE = 'Untitled Album'")));
    PhotosLibraryReader reader(library, m_dataDir);
    const Result<QList<AssetCollection>> albums = wait(reader.fetchAlbums());
    QVERIFY(albums.ok());
    QStringList titles;
    for (const AssetCollection &album : *albums)
        titles.append(album.localizedTitle.value_or(QStringLiteral("<none>")));
    // Untitled first; the trashed album, folders and the root folder are no albums.
    QCOMPARE(titles, (QStringList{"<none>", "Best of", "Family", "Holidays", "Shared with friends"}));

    const QList<PhotoAsset> assets = fetch(reader);
    qsizetype inFamily = 0;
    for (const PhotoAsset &asset : assets) {
        // Every album containing a listed asset must carry the "/L0/040" suffix, and "Old trip"
        // must never be one of them.
        const QList<AssetCollection> containing = reader.albumsContaining(asset);
        for (const AssetCollection &album : containing) {
            QVERIFY(album.localIdentifier.endsWith(QStringLiteral("/L0/040")));
            QVERIFY(album.localizedTitle != QStringLiteral("Old trip"));
            inFamily += album.localizedTitle == QStringLiteral("Family");
        }
    }
    // Guards against a vacuous pass: at least one asset must actually be in Family.
    QVERIFY(inFamily > 0);
}

void PhotosLibraryReaderTest::handlesSurviveRereading() {
    PhotosLibraryReader reader(freshSample(), m_dataDir);
    const QList<PhotoAsset> before = fetch(reader);
    // Keeps the old snapshot alive so its records can be compared after the re-read.
    const SnapshotPointer first = reader.snapshot();
    // Requesting authorization again re-reads the library into a new snapshot, yet handles taken
    // from the old fetch must still resolve.
    QVERIFY(QCoro::waitFor(reader.requestAuthorization(AccessLevel::ReadWrite)).granted());
    QVERIFY(reader.snapshot() != first);
    for (const PhotoAsset &asset : before) {
        QCOMPARE(reader.resources(asset).size(), first->assetByPk(asset.handle)->resources.size());
        QCOMPARE(reader.albumsContaining(asset).size(), first->assetByPk(asset.handle)->albums.size());
    }
    // An asset known only by its identifier is found too.
    PhotoAsset byIdentifier = before.constFirst();
    // An invalid handle forces the reader to find the asset by its local identifier alone.
    byIdentifier.handle = -1;
    QCOMPARE(reader.resources(byIdentifier).size(), reader.resources(before.constFirst()).size());
}

void PhotosLibraryReaderTest::resourcesOfTheSample() {
    PhotosLibraryReader reader(freshSample(), m_dataDir);
    const QList<PhotoAsset> assets = fetch(reader);

    // IMG_0003 is a Live Photo whose paired video comes second among its resources.
    const PhotoAsset *live = named(assets, reader, QStringLiteral("IMG_0003.JPG"));
    QVERIFY(live);
    const QList<AssetResource> liveResources = reader.resources(*live);
    QCOMPARE(liveResources.size(), 2);
    QCOMPARE(liveResources.at(1).type, ResourceType::PairedVideo);
    QCOMPARE(liveResources.at(1).originalFilename, QStringLiteral("IMG_0003.MOV"));

    // IMG_0007 carries its RAW file as an alternate photo in second place.
    const PhotoAsset *pair = named(assets, reader, QStringLiteral("IMG_0007.JPG"));
    QVERIFY(pair);
    const QList<AssetResource> pairResources = reader.resources(*pair);
    QCOMPARE(pairResources.size(), 2);
    QCOMPARE(pairResources.at(1).type, ResourceType::AlternatePhoto);
    QCOMPARE(pairResources.at(1).originalFilename, QStringLiteral("IMG_0007.CR2"));

    const PhotoAsset *video = named(assets, reader, QStringLiteral("IMG_0002.MOV"));
    QVERIFY(video);
    QCOMPARE(video->mediaType, MediaType::Video);
    const AssetResource original = reader.resources(*video).constFirst();
    QCOMPARE(original.type, ResourceType::Video);
    QCOMPARE(original.locallyAvailable, true);
    // The snapshot resolves the video's first resource to a file path, and the reported size must
    // equal that file's real size.
    const QString path = reader.snapshot()
                             ->originalFile(*reader.snapshot()->assetByPk(video->handle),
                                            reader.snapshot()->assetByPk(video->handle)->resources.at(0))
                             .path;
    QCOMPARE(original.fileSize, QFileInfo(path).size());

    const PhotoAsset *cloud = named(assets, reader, QStringLiteral("IMG_0010.JPG"));
    QVERIFY(cloud);
    // IMG_0010 is not on disk, yet its size is still known from the database, and value_or(0)
    // makes a missing size fail.
    QCOMPARE(reader.resources(*cloud).constFirst().locallyAvailable, false);
    QVERIFY(reader.resources(*cloud).constFirst().fileSize.value_or(0) > 0);
}

void PhotosLibraryReaderTest::originalFetchedFromTheCloudStandIn_data() {
    QTest::addColumn<QString>("filename");
    QTest::addColumn<bool>("video");
    // The number of original files the asset has; a RAW+JPEG pair has two.
    QTest::addColumn<int>("files");
    QTest::newRow("photo") << "IMG_0010.JPG" << false << 1;
    QTest::newRow("video") << "IMG_0011.MOV" << true << 1;
    QTest::newRow("RAW+JPEG pair") << "IMG_0012.JPG" << false << 2;
}

// Each asset starts with no original on disk. One request must call back exactly once, without
// error, after which every original exists at its recorded size. The copy under orvane-icloud
// stays in place, no *.download file is left in originals, and both this reader and a new one
// report the original as local.
void PhotosLibraryReaderTest::originalFetchedFromTheCloudStandIn() {
    QFETCH(QString, filename);
    QFETCH(bool, video);
    QFETCH(int, files);
    const QString bundle = freshSample();
    PhotosLibraryReader reader(bundle, m_dataDir);
    const QList<PhotoAsset> assets = fetch(reader);
    const PhotoAsset *asset = named(assets, reader, filename);
    QVERIFY(asset);
    // value_or(true) makes a missing availability fail the check as surely as a true one.
    QVERIFY(!reader.resources(*asset).constFirst().locallyAvailable.value_or(true));
    const QList<OriginalFile> originals =
        reader.snapshot()->originalFiles(*reader.snapshot()->assetByPk(asset->handle));
    QCOMPARE(originals.size(), files);
    for (const OriginalFile &file : originals)
        QVERIFY(!QFileInfo::exists(file.path));

    // The callback captures these locals by reference, and QTRY_COMPARE keeps the event loop
    // running until it has fired.
    int calls = 0;
    std::optional<Error> error;
    if (video) {
        reader.requestVideo(*asset, VideoRequestOptions{}, [&](const VideoResult &result) {
            ++calls;
            error = result.error;
            QVERIFY2(result.hasAsset, qPrintable(error ? error->message : QString()));
        });
    } else {
        reader.requestImageData(*asset, ImageRequestOptions{}, [&](const ImageResult &result) {
            ++calls;
            error = result.error;
            QVERIFY2(result.hasData && !result.degraded && !result.cancelled,
                     qPrintable(error ? error->message : QString()));
        });
    }
    QTRY_COMPARE(calls, 1);
    QVERIFY2(!error, qPrintable(error ? error->message : QString()));
    for (const OriginalFile &file : originals) {
        QVERIFY(QFileInfo::exists(file.path));
        QCOMPARE(QFileInfo(file.path).size(), file.dataLength.value_or(-1));
        // The source copy under orvane-icloud remains after the fetch.
        QVERIFY(QFileInfo::exists(bundle + QStringLiteral("/orvane-icloud/") + file.relativePath));
    }
    // Searches recursively, hidden files included, for partial downloads that a fetch might leave
    // behind.
    QDirIterator partial(bundle + QStringLiteral("/originals"), {QStringLiteral("*.download")},
                         QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY(!partial.hasNext());
    QVERIFY(reader.resources(*asset).constFirst().locallyAvailable.value_or(false));

    // A later reader sees the original as local too.
    PhotosLibraryReader later(bundle, m_dataDir);
    const QList<PhotoAsset> again = fetch(later);
    QVERIFY(later.resources(*named(again, later, filename)).constFirst().locallyAvailable.value_or(false));
    // Building and fetching with a second reader must not deliver the first request's callback
    // again.
    QCOMPARE(calls, 1);
}

void PhotosLibraryReaderTest::originalWithoutCloudCopyFails() {
    const QString bundle = freshSample();
    // Without the orvane-icloud folder, a cloud-only original has nowhere to come from.
    QVERIFY(QDir(bundle + QStringLiteral("/orvane-icloud")).removeRecursively());
    PhotosLibraryReader reader(bundle, m_dataDir);
    const QList<PhotoAsset> assets = fetch(reader);
    // Hashes are taken before the requests, so any partial file the failed fetches left would
    // change them.
    const QMap<QString, QByteArray> before = fileHashes(bundle);

    std::optional<ImageResult> image;
    reader.requestImageData(*named(assets, reader, QStringLiteral("IMG_0010.JPG")), ImageRequestOptions{},
                            [&](const ImageResult &result) { image = result; });
    std::optional<VideoResult> video;
    reader.requestVideo(*named(assets, reader, QStringLiteral("IMG_0011.MOV")), VideoRequestOptions{},
                        [&](const VideoResult &result) { video = result; });
    // Both requests are in flight at once; the loop runs until each has called back.
    QTRY_VERIFY(image && video);
    QVERIFY(!image->hasData);
    QVERIFY(image->error);
    QCOMPARE(image->error->message,
             QStringLiteral("The original of IMG_0010.JPG is only in iCloud and this library "
                            "has no iCloud copy to fetch it from"));
    // Both failures must carry an error whose code is not 1005.
    QCOMPARE(image->error->domain, QStringLiteral("CloudPhotoLibraryErrorDomain"));
    QVERIFY(image->error->code != 1005);
    QVERIFY(!video->hasAsset);
    QVERIFY(video->error && video->error->code != 1005);
    // The failed fetches wrote nothing into the bundle.
    QCOMPARE(fileHashes(bundle), before);
}

void PhotosLibraryReaderTest::localOriginalAnswersOnceAndLater() {
    PhotosLibraryReader reader(freshSample(), m_dataDir);
    const QList<PhotoAsset> assets = fetch(reader);
    int calls = 0;
    reader.requestImageData(*named(assets, reader, QStringLiteral("IMG_0001.JPG")), ImageRequestOptions{},
                            [&](const ImageResult &result) {
                                ++calls;
                                QVERIFY(result.hasData && !result.error);
                            });
    // The callback never runs inside requestImageData, even when the original is already local.
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
    // Waits 50 ms more to show that no second delivery follows the first.
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

void PhotosLibraryReaderTest::cancelledRequestStaysSilent() {
    const QString bundle = freshSample();
    PhotosLibraryReader reader(bundle, m_dataDir);
    const QList<PhotoAsset> assets = fetch(reader);
    int calls = 0;
    const RequestId local =
        reader.requestImageData(*named(assets, reader, QStringLiteral("IMG_0001.JPG")), ImageRequestOptions{},
                                [&](const ImageResult &) { ++calls; });
    const RequestId cloud =
        reader.requestImageData(*named(assets, reader, QStringLiteral("IMG_0010.JPG")), ImageRequestOptions{},
                                [&](const ImageResult &) { ++calls; });
    // Each request receives its own id, which is what cancelRequest takes.
    QVERIFY(local != cloud);
    reader.cancelRequest(local);
    reader.cancelRequest(cloud);
    // Gives a late delivery 200 ms to show itself; cancelled requests, local or cloud, must never
    // call back.
    QTest::qWait(200);
    QCOMPARE(calls, 0);
}

void PhotosLibraryReaderTest::deletionHidesAssetsForEveryReader() {
    const QString bundle = freshSample();
    const QMap<QString, QByteArray> before = fileHashes(bundle);
    PhotosLibraryReader reader(bundle, m_dataDir);
    const QList<PhotoAsset> assets = fetch(reader);
    const qint64 images = *wait(reader.countAssets(MediaType::Image));
    // Indices 3 and 5 need at least six assets; the default sample has 60.
    const QList<PhotoAsset> batch{assets.at(3), assets.at(5)};
    const Status deleted = QCoro::waitFor(reader.deleteAssets(batch));
    QVERIFY2(deleted.ok(), qPrintable(deleted.error().message));

    QStringList expected = identifiers(assets);
    expected.removeOne(batch.at(0).localIdentifier);
    expected.removeOne(batch.at(1).localIdentifier);
    // Exactly the two deleted identifiers disappear, and the rest keep their order.
    QCOMPARE(identifiers(fetch(reader)), expected);
    // Each bool adds 0 or 1, so an image and a video together give 1.
    const int deletedImages =
        (batch.at(0).mediaType == MediaType::Image) + (batch.at(1).mediaType == MediaType::Image);
    QCOMPARE(*wait(reader.countAssets(MediaType::Image)), images - deletedImages);

    PhotosLibraryReader another(bundle, m_dataDir);
    // A new reader on the same data directory reads the journal and hides the same assets.
    QVERIFY(QCoro::waitFor(another.requestAuthorization(AccessLevel::ReadWrite)).granted());
    QCOMPARE(identifiers(fetch(another)), expected);

    // A reader with another data directory sees everything, and the unchanged hashes show that
    // deletion is recorded only outside the bundle.
    PhotosLibraryReader elsewhere(bundle, m_dir.filePath(QStringLiteral("other-data")));
    QCOMPARE(identifiers(fetch(elsewhere)), identifiers(assets));
    QCOMPARE(fileHashes(bundle), before);
}

void PhotosLibraryReaderTest::deletionIsAllOrNothing() {
    const QString bundle = freshSample();
    PhotosLibraryReader reader(bundle, m_dataDir);
    const QList<PhotoAsset> assets = fetch(reader);
    PhotoAsset stranger;
    // An identifier that no asset in the sample has.
    stranger.localIdentifier = QStringLiteral("00000000-0000-4000-8000-000000000000/L0/001");
    const Status deleted = QCoro::waitFor(reader.deleteAssets({assets.at(0), stranger}));
    QVERIFY(!deleted.ok());
    // The whole batch is refused with a message naming the unknown identifier, and the known asset
    // stays listed.
    QVERIFY(deleted.error().message.contains(stranger.localIdentifier));
    QCOMPARE(identifiers(fetch(reader)), identifiers(assets));
    // A refused deletion writes no journal at all.
    QVERIFY(!QFileInfo::exists(DeletionJournal(m_dataDir, bundle).filePath()));
}

// A journal that cannot be read must not be taken for an empty one, or deleted
// assets would come back and a rewrite would lose the list.
void PhotosLibraryReaderTest::unreadableJournal() {
    const QString bundle = freshSample();
    const QString dataDir = m_dir.filePath(QStringLiteral("blocked-data"));
    // A directory at the journal's path cannot be read as a file, which is how this case makes the
    // journal unreadable.
    QVERIFY(QDir().mkpath(DeletionJournal(dataDir, bundle).filePath()));
    PhotosLibraryReader reader(bundle, dataDir);
    const Authorization refused = QCoro::waitFor(reader.requestAuthorization(AccessLevel::ReadWrite));
    QCOMPARE(refused.status, AuthorizationStatus::Denied);
    QVERIFY2(refused.reason.startsWith(QStringLiteral("Cannot read the list of deleted assets")),
             qPrintable(refused.reason));
    // Fetching is refused too, so no asset list is served without the deletions applied.
    QVERIFY(!wait(reader.fetchAssets(false)).ok());
}

void PhotosLibraryReaderTest::readerNeverChangesTheBundle() {
    SKIP_WITHOUT_SHARED_LIBRARY(source, "Test-14.0.0.photoslibrary");
    const QString parent = m_dir.filePath(QString::number(++m_next));
    QDir().mkpath(parent);
    const QString bundle = copyLibrary(source, parent);
    const QMap<QString, QByteArray> before = fileHashes(bundle);

    // Every read path the reader has is exercised on a real library copy, then the bundle's hashes
    // are checked against those taken before.
    PhotosLibraryReader reader(bundle, m_dataDir);
    QVERIFY(QCoro::waitFor(reader.requestAuthorization(AccessLevel::ReadWrite)).granted());
    const QList<PhotoAsset> assets = fetch(reader);
    for (const PhotoAsset &asset : assets) {
        reader.resources(asset);
        reader.albumsContaining(asset);
    }
    QVERIFY(wait(reader.fetchAlbums()).ok());
    // The referenced original outside the library cannot be fetched.
    const auto referenced = std::find_if(assets.begin(), assets.end(), [](const PhotoAsset &a) {
        return a.localIdentifier.startsWith(QStringLiteral("8E1D7BC9"));
    });
    std::optional<ImageResult> result;
    reader.requestImageData(*referenced, ImageRequestOptions{}, [&](const ImageResult &r) { result = r; });
    QTRY_VERIFY(result);
    QVERIFY(result->error && result->error->code != 1005);
    QVERIFY(result->error->message.contains(QStringLiteral("IMG_2000.JPG")));
    // Even a successful deletion must leave the bundle's bytes unchanged.
    QVERIFY(QCoro::waitFor(reader.deleteAssets({assets.constFirst()})).ok());
    QCOMPARE(fileHashes(bundle), before);
}

ORVANE_TEST_MAIN(PhotosLibraryReaderTest)
#include "PhotosLibraryReaderTest.moc"
