/*
 * Tests PhotosDatabase::load, which reads a Photos library bundle into a LibrarySnapshot of
 * assets, resources and albums. It uses two shared real libraries and sample libraries built by
 * writeSample. Real libraries are only ever loaded from a copy: loadCopy or copyLibrary places one
 * in a temporary folder, and SKIP_WITHOUT_SHARED_LIBRARY skips the test when the shared library is
 * absent. Several tests change a bundle's database with execute before loading, then check the
 * refusal message, the warnings or the resulting order. Others check counts, file paths, local
 * availability and that loading writes nothing into the bundle, and coreDataDates checks the
 * conversion of Core Data seconds into UTC dates at extreme values.
 */
#include "LibraryFixtures.h"
#include "TestEnvironment.h"

#include "platform/BinaryPlist.h"
#include "platform/PhotosDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace LibraryFixtures;

class PhotosDatabaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realLibraryFigures_data();
    void realLibraryFigures();
    void albumsInTitleOrder_data();
    void albumsInTitleOrder();
    void wildCreationDate();
    void resourcesOfPairsAndLivePhotos();
    void originalFilesAndTheirAvailability();
    void refusals_data();
    void refusals();
    void newerModelWarnsAndReads();
    void readingLeavesTheBundleAlone_data();
    void readingLeavesTheBundleAlone();
    void pathsThatMeanSomethingInAUri();
    void nullDatesComeFirst();
    void burstKeepsOnlyItsPicks();
    void coreDataDates_data();
    void coreDataDates();

private:
    SnapshotPointer loadCopy(const QString &name);
    QTemporaryDir m_dir;
};

// Returns null when the shared library is absent or loading fails, and logs the load error, so
// callers must QVERIFY the pointer before using it.
SnapshotPointer PhotosDatabaseTest::loadCopy(const QString &name) {
    const QString source = sharedLibrary(name);
    if (source.isEmpty())
        return nullptr;
    // Putting the current millisecond time in front of the name gives each load its own folder
    // inside the shared m_dir, so later tests reloading the same library don't copy over an
    // earlier copy.
    const QString parent = m_dir.filePath(QString::number(QDateTime::currentMSecsSinceEpoch()) + name);
    QDir().mkpath(parent);
    const Result<SnapshotPointer> loaded = PhotosDatabase::load(copyLibrary(source, parent));
    if (!loaded)
        qWarning() << loaded.error().message;
    return loaded ? *loaded : nullptr;
}

// Linear search that returns the first asset whose localIdentifier starts with prefix, or null.
// The pointer points into snapshot.assets, so it is valid only while that snapshot lives.
static const AssetRecord *byUuidPrefix(const LibrarySnapshot &snapshot, const QString &prefix) {
    for (const AssetRecord &asset : snapshot.assets) {
        if (asset.localIdentifier.startsWith(prefix))
            return &asset;
    }
    return nullptr;
}

void PhotosDatabaseTest::realLibraryFigures_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<int>("modelVersion");
    // rows, fetched, images, videos, trashed, hidden, shared-album copies, favourites,
    // Live Photos, RAW pairs, edited, referenced, local, not local, albums, in an album
    QTest::addColumn<QList<int>>("figures");
    QTest::addColumn<QString>("favourite");

    // The last column is the UUID prefix expected for the first favourite in asset order. The
    // iCloud row has no favourites (index 7 is 0), so its empty string skips that check.
    QTest::newRow("Photos 9") << "Test-14.0.0.photoslibrary" << 17120
                              << QList<int>{16, 13, 13, 0, 2, 1, 0, 1, 0, 3, 4, 1, 12, 1, 9, 9} << "E9BC5C36";
    QTest::newRow("Photos 5, iCloud")
        << "Test-Cloud-10.15.6.photoslibrary" << 13703
        << QList<int>{29, 23, 17, 6, 0, 0, 6, 0, 1, 0, 2, 0, 23, 0, 2, 1} << QString();
}

void PhotosDatabaseTest::realLibraryFigures() {
    QFETCH(QString, library);
    QFETCH(int, modelVersion);
    QFETCH(QList<int>, figures);
    QFETCH(QString, favourite);
    SKIP_WITHOUT_SHARED_LIBRARY(source, library);
    const SnapshotPointer snapshot = loadCopy(library);
    QVERIFY(snapshot);
    QCOMPARE(snapshot->modelVersion, modelVersion);
    QVERIFY(snapshot->warnings.isEmpty());

    // Indices follow the figures column order. Indices 0 and 4 to 6 count every row, the rest
    // count only assets in the user library, and 7 and 14 are filled after the loop. In the Photos
    // 9 row, 16 rows give 13 in the user library, split into 12 local and 1 not local.
    QList<int> found(16, 0);
    QStringList favourites;
    found[0] = snapshot->assets.size();
    for (const AssetRecord &asset : snapshot->assets) {
        found[4] += asset.isTrashed();
        found[5] += asset.hidden;
        // savedAssetType 4 is what this test counts as a shared-album copy, index 6 of the
        // figures.
        found[6] += asset.savedAssetType == 4;
        // Assets outside the user library, such as the three of sixteen in the Photos 9 row, stop
        // here and appear only in the totals above.
        if (!asset.inUserLibrary())
            continue;
        ++found[1];
        found[2] += asset.mediaType() == MediaType::Image;
        found[3] += asset.mediaType() == MediaType::Video;
        if (asset.favorite)
            favourites.append(asset.uuid());
        const bool live =
            std::any_of(asset.resources.begin(), asset.resources.end(),
                        [](const ResourceRecord &r) { return r.type == ResourceType::PairedVideo; });
        // A Live Photo must show both signs, a PairedVideo resource and kindSubtype 2; if only one
        // holds, the test fails here.
        QCOMPARE(live, asset.kindSubtype == 2);
        found[8] += live;
        // A RAW pair is counted by an AlternatePhoto resource.
        found[9] += std::any_of(asset.resources.begin(), asset.resources.end(), [](const ResourceRecord &r) {
            return r.type == ResourceType::AlternatePhoto;
        });
        found[10] += asset.hasAdjustments;
        found[11] += asset.isReferenced();
        const ResourceRecord *main = asset.mainResource();
        // Every user-library asset must have a main resource; the failure message names the
        // asset's UUID.
        QVERIFY2(main, qPrintable(asset.uuid()));
        // Availability comes from originalFile for the main resource, so indices 12 and 13
        // together always equal index 1.
        const bool local = snapshot->originalFile(asset, *main).locallyAvailable;
        found[local ? 12 : 13] += 1;
        found[15] += !asset.albums.isEmpty();
    }
    found[7] = favourites.size();
    found[14] = snapshot->albums.size();
    QCOMPARE(found, figures);
    if (!favourite.isEmpty())
        QVERIFY(favourites.constFirst().startsWith(favourite));
}

// Albums must come back sorted by title, with their member counts in the same order. The two
// albums both titled "Test Album" are told apart only by the identifier column, which fixes their
// order too.
void PhotosDatabaseTest::albumsInTitleOrder_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QList<int>>("members");

    QTest::newRow("Photos 9") << "Test-14.0.0.photoslibrary"
                              << QStringList{"2018-10 - Sponsion, Museum, Frühstück, Römermuseum",
                                             "2019-10/11 Paris Clermont",
                                             "AlbumInFolder",
                                             "EmptyAlbum",
                                             "I have a deleted twin",
                                             "Pumpkin Farm",
                                             "Raw",
                                             "Test Album",
                                             "Test Album"}
                              << QStringList{"8A3F182E", "3ABA0FAD", "973ED0FD", "D4DC7467", "EA8E27F6",
                                             "0C514A98", "68001ACE", "AA4145F5", "ECB9B3AA"}
                              << QList<int>{1, 1, 2, 0, 1, 3, 4, 1, 1};
    QTest::newRow("Photos 5, iCloud")
        << "Test-Cloud-10.15.6.photoslibrary" << QStringList{"Photo Shoot", "osxphotos"}
        << QStringList{"20F9F712", "2124C13A"} << QList<int>{1, 0};
}

void PhotosDatabaseTest::albumsInTitleOrder() {
    QFETCH(QString, library);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, identifiers);
    QFETCH(QList<int>, members);
    SKIP_WITHOUT_SHARED_LIBRARY(source, library);
    const SnapshotPointer snapshot = loadCopy(library);
    QVERIFY(snapshot);
    QStringList foundTitles;
    QStringList foundIdentifiers;
    // asset.albums holds indices into snapshot->albums, so counts are kept per album position,
    // starting at zero for empty albums such as EmptyAlbum.
    QList<int> foundMembers(snapshot->albums.size(), 0);
    for (const AlbumRecord &album : snapshot->albums) {
        foundTitles.append(album.title.value_or(QStringLiteral("<none>")));
        foundIdentifiers.append(album.localIdentifier.left(8));
        // Every album identifier must carry this suffix; only its first eight characters are
        // compared.
        QVERIFY(album.localIdentifier.endsWith(QStringLiteral("/L0/040")));
    }
    for (const AssetRecord &asset : snapshot->assets) {
        // Only user-library assets count as members, the same filter realLibraryFigures applies.
        if (!asset.inUserLibrary())
            continue;
        for (qsizetype index : asset.albums)
            ++foundMembers[index];
    }
    QCOMPARE(foundTitles, titles);
    QCOMPARE(foundIdentifiers, identifiers);
    QCOMPARE(foundMembers, members);
}

void PhotosDatabaseTest::wildCreationDate() {
    SKIP_WITHOUT_SHARED_LIBRARY(source, "Test-14.0.0.photoslibrary");
    const SnapshotPointer snapshot = loadCopy(QStringLiteral("Test-14.0.0.photoslibrary"));
    QVERIFY(snapshot);
    // Library order is by creation date, so the asset from year 3.9 million comes last.
    const AssetRecord &last = snapshot->assets.at(snapshot->libraryOrder.constLast());
    QVERIFY(last.localIdentifier.startsWith(QStringLiteral("8846E3E6")));
    QVERIFY(last.creationDate.isValid());
    // The expected value adds 978307200 seconds, the distance from the Unix epoch to 2001-01-01,
    // where the epoch row of coreDataDates puts Core Data's zero. Multiplying by 1000 gives
    // milliseconds, so the date is kept exactly rather than clamped.
    QCOMPARE(last.creationDate.toMSecsSinceEpoch(), (123456789012345LL + 978307200LL) * 1000);
    QVERIFY(last.creationDate.date().year() > 3000000);
    // libraryOrder lists every asset once by index, so its size must equal the asset count.
    QCOMPARE(snapshot->libraryOrder.size(), snapshot->assets.size());
    // The first asset in library order is the earliest dated one, and its date keeps its
    // milliseconds.
    QCOMPARE(snapshot->assets.at(snapshot->libraryOrder.constFirst()).creationDate,
             QDateTime::fromString("2017-06-20T07:48:56.518Z", Qt::ISODateWithMs));
}

void PhotosDatabaseTest::resourcesOfPairsAndLivePhotos() {
    SKIP_WITHOUT_SHARED_LIBRARY(source, "Test-14.0.0.photoslibrary");
    SKIP_WITHOUT_SHARED_LIBRARY(cloudSource, "Test-Cloud-10.15.6.photoslibrary");
    const SnapshotPointer photos9 = loadCopy(QStringLiteral("Test-14.0.0.photoslibrary"));
    const SnapshotPointer photos5 = loadCopy(QStringLiteral("Test-Cloud-10.15.6.photoslibrary"));
    QVERIFY(photos9 && photos5);

    // A RAW+JPEG pair: the JPEG is the photo, the RAW its alternate, named like the JPEG.
    const AssetRecord *pair = byUuidPrefix(*photos9, QStringLiteral("A92D9C26"));
    QVERIFY(pair);
    QCOMPARE(pair->resources.size(), 2);
    QCOMPARE(pair->resources.at(0).type, ResourceType::Photo);
    // resourceFilename gives the name the file was imported with, so both halves of the pair share
    // the base name IMG_1994.
    QCOMPARE(photos9->resourceFilename(*pair, pair->resources.at(0)), QStringLiteral("IMG_1994.JPG"));
    QCOMPARE(pair->resources.at(0).dataLength, 2901554);
    QCOMPARE(pair->resources.at(1).type, ResourceType::AlternatePhoto);
    QCOMPARE(photos9->resourceFilename(*pair, pair->resources.at(1)), QStringLiteral("IMG_1994.CR2"));
    // The stored extension is lowercase ("cr2"), while the file name keeps its upper-case ".CR2".
    QCOMPARE(pair->resources.at(1).extension, QStringLiteral("cr2"));

    // An edited photo lists its render after the original.
    const AssetRecord *edited = byUuidPrefix(*photos9, QStringLiteral("E9BC5C36"));
    QVERIFY(edited);
    QCOMPARE(edited->resources.size(), 2);
    QCOMPARE(edited->resources.at(0).type, ResourceType::Photo);
    QCOMPARE(edited->resources.at(1).type, ResourceType::FullSizePhoto);
    QCOMPARE(photos9->resourceFilename(*edited, edited->resources.at(1)),
             QStringLiteral("FullSizeRender.jpeg"));

    // A Live Photo of Photos 5, whose types come from the type table.
    const AssetRecord *live = byUuidPrefix(*photos5, QStringLiteral("51F2BEF7"));
    QVERIFY(live);
    QCOMPARE(live->kindSubtype, 2);
    QCOMPARE(live->resources.at(0).type, ResourceType::Photo);
    QCOMPARE(live->resources.at(0).uti, QStringLiteral("public.jpeg"));
    const auto motion =
        std::find_if(live->resources.begin(), live->resources.end(),
                     [](const ResourceRecord &r) { return r.type == ResourceType::PairedVideo; });
    QVERIFY(motion != live->resources.end());
    QCOMPARE(motion->uti, QStringLiteral("com.apple.quicktime-movie"));
    const QString stillName = photos5->resourceFilename(*live, live->resources.at(0));
    const QString motionName = photos5->resourceFilename(*live, *motion);
    // section(..., 0, -2) drops the last extension. The still and the motion file must share a
    // base name, and the motion's extension must be mov in any letter case.
    QCOMPARE(motionName.section(QLatin1Char('.'), 0, -2), stillName.section(QLatin1Char('.'), 0, -2));
    QCOMPARE(motionName.section(QLatin1Char('.'), -1).toLower(), QStringLiteral("mov"));
}

void PhotosDatabaseTest::originalFilesAndTheirAvailability() {
    SKIP_WITHOUT_SHARED_LIBRARY(source, "Test-14.0.0.photoslibrary");
    SKIP_WITHOUT_SHARED_LIBRARY(cloudSource, "Test-Cloud-10.15.6.photoslibrary");
    const SnapshotPointer photos9 = loadCopy(QStringLiteral("Test-14.0.0.photoslibrary"));
    const SnapshotPointer photos5 = loadCopy(QStringLiteral("Test-Cloud-10.15.6.photoslibrary"));
    QVERIFY(photos9 && photos5);

    // The RAW half is missing from the extract, but the database calls it local.
    const AssetRecord *pair = byUuidPrefix(*photos9, QStringLiteral("4D521201"));
    // In these expected values the file sits in a subfolder named by the UUID's first character.
    // The second resource carries a _4 suffix, or _3 for the Live Photo's video below.
    const QList<OriginalFile> files = photos9->originalFiles(*pair);
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).relativePath, QStringLiteral("4/4D521201-92AC-43E5-8F7C-59BC41C37A96.jpeg"));
    QVERIFY(QFileInfo::exists(files.at(0).path));
    QCOMPARE(files.at(1).relativePath, QStringLiteral("4/4D521201-92AC-43E5-8F7C-59BC41C37A96_4.cr2"));
    QVERIFY(!QFileInfo::exists(files.at(1).path));
    // Although the file is absent, the database's claim makes it count as available.
    QVERIFY(files.at(1).locallyAvailable);
    // dataLength comes from the database, so it is known even without the file.
    QCOMPARE(files.at(1).dataLength, 15921433);

    // A referenced original lives outside the library and counts by the database only.
    const AssetRecord *referenced = byUuidPrefix(*photos9, QStringLiteral("8E1D7BC9"));
    // byUuidPrefix's result is used without a null check, so these prefixes must exist in the
    // shared library.
    QVERIFY(referenced->isReferenced());
    const OriginalFile outside = photos9->originalFile(*referenced, *referenced->mainResource());
    // A referenced original keeps the absolute path the database stores, outside the bundle, with
    // no relative path.
    QCOMPARE(outside.path, QStringLiteral("/Users/rhet/Downloads/IMG_2000.JPG"));
    QVERIFY(outside.relativePath.isEmpty());
    QVERIFY(!outside.locallyAvailable);
    QCOMPARE(outside.dataLength, 3869191);

    const AssetRecord *live = byUuidPrefix(*photos5, QStringLiteral("51F2BEF7"));
    const QList<OriginalFile> liveFiles = photos5->originalFiles(*live);
    QCOMPARE(liveFiles.size(), 2);
    QCOMPARE(liveFiles.at(1).type, ResourceType::PairedVideo);
    QCOMPARE(liveFiles.at(1).relativePath, QStringLiteral("5/51F2BEF7-431A-4D31-8AC1-3284A57826AE_3.mov"));
    QVERIFY(QFileInfo::exists(liveFiles.at(1).path));

    // An original the database calls not local counts as local once its file is there.
    const QString bundle = photos9->bundlePath;
    // execute needs a database that isn't in WAL mode, so the copy is switched to DELETE
    // journaling before the UPDATE.
    QVERIFY(execute(bundle, QStringLiteral("PRAGMA journal_mode = DELETE")).ok());
    QVERIFY(
        execute(bundle, QStringLiteral("UPDATE ZINTERNALRESOURCE SET ZLOCALAVAILABILITY = -1 WHERE ZASSET = "
                                       "(SELECT Z_PK FROM ZASSET WHERE ZUUID LIKE '1EB2B765%')"))
            .ok());
    // Loading the bundle again reads the changed row; photos9 still holds the values from the
    // first load.
    const Result<SnapshotPointer> reread = PhotosDatabase::load(bundle);
    QVERIFY(reread.ok());
    const AssetRecord *downloaded = byUuidPrefix(**reread, QStringLiteral("1EB2B765"));
    QCOMPARE(downloaded->mainResource()->localAvailability, -1);
    // The database marks it -1, but the file is present, so originalFile reports it as local.
    QVERIFY((*reread)->originalFile(*downloaded, *downloaded->mainResource()).locallyAvailable);
    QFile::remove(bundle + QStringLiteral("/originals/1/1EB2B765-0765-43BA-A90C-0D0580E6172C.jpeg"));
    // Removing the file flips the answer on the same snapshot, so availability is checked against
    // the disk on each call, not fixed at load.
    QVERIFY(!(*reread)->originalFile(*downloaded, *downloaded->mainResource()).locallyAvailable);
}

using Damage = std::function<void(const QString &bundle)>;
// The declaration lets Damage serve as a QTest column type that QFETCH can read.
Q_DECLARE_METATYPE(Damage)

static void setModelVersion(const QString &bundle, qint64 version) {
    // Builds a binary plist dictionary holding only PLModelVersion and writes it as a hex blob
    // literal over Z_METADATA's plist. A failing QVERIFY returns from this helper only, which is
    // why refusals checks currentTestFailed afterwards.
    const QByteArray plist = BinaryPlist::dictionaryWithInteger(QStringLiteral("PLModelVersion"), version);
    QVERIFY(execute(bundle, QStringLiteral("UPDATE Z_METADATA SET Z_PLIST = X'%1'")
                                .arg(QString::fromLatin1(plist.toHex())))
                .ok());
}

void PhotosDatabaseTest::refusals_data() {
    QTest::addColumn<bool>("realLibrary");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("message");

    // Turns one SQL statement into a Damage that runs it on the bundle and fails the test if it
    // fails.
    auto sql = [](const QString &statement) {
        return Damage([statement](const QString &bundle) { QVERIFY(execute(bundle, statement).ok()); });
    };
    // Rows with false start from a sample library without files. Rows with true need the real
    // library's -wal log and -shm index, which the sample lacks.
    QTest::newRow("no database") << false << Damage([](const QString &bundle) {
        QVERIFY(QFile::remove(databasePath(bundle)));
    }) << "is not a Photos library: no database/Photos.sqlite";
    // With the database gone and a Masters folder present, the bundle must be refused as an old
    // layout rather than as having no database.
    QTest::newRow("Photos 4 layout") << false << Damage([](const QString &bundle) {
        QVERIFY(QFile::remove(databasePath(bundle)));
        QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Masters/2019")));
    }) << "was made by Photos 4 or older, which is not supported";
    QTest::newRow("old model version")
        << false << Damage([](const QString &bundle) { setModelVersion(bundle, 4025); })
        << "was made by Photos 4 or older, which is not supported";
    QTest::newRow("no metadata") << false << sql(QStringLiteral("DROP TABLE Z_METADATA"))
                                 << "no Z_METADATA table";
    QTest::newRow("unreadable metadata")
        << false << sql(QStringLiteral("UPDATE Z_METADATA SET Z_PLIST = X'00'")) << "no model version";
    QTest::newRow("missing column") << false
                                    << sql(QStringLiteral("ALTER TABLE ZASSET DROP COLUMN ZKINDSUBTYPE"))
                                    << "no column ZASSET.ZKINDSUBTYPE";
    QTest::newRow("missing resource column")
        << false << sql(QStringLiteral("ALTER TABLE ZINTERNALRESOURCE DROP COLUMN ZLOCALAVAILABILITY"))
        << "no column ZINTERNALRESOURCE.ZLOCALAVAILABILITY";
    QTest::newRow("missing album join")
        << false << sql(QStringLiteral("DROP TABLE Z_28ASSETS")) << "no table Z_28ASSETS";
    // 8192 bytes of 'x' replace the database, so the file exists but can't be read as SQLite.
    QTest::newRow("not a database") << false << Damage([](const QString &bundle) {
        QFile file(databasePath(bundle));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
    }) << "database/Photos.sqlite cannot be read";
    // The -shm index stays while the -wal log is deleted, so the counts it records no longer
    // match.
    QTest::newRow("copied without its log")
        << true
        << Damage([](const QString &bundle) { QVERIFY(QFile::remove(databasePath(bundle) + "-wal")); })
        << "is an incomplete copy: database/Photos.sqlite-shm records 158 "
           "committed changes but database/Photos.sqlite-wal holds 0";
    QTest::newRow("log cut short") << true << Damage([](const QString &bundle) {
        QFile wal(databasePath(bundle) + "-wal");
        // The length kept is the 32-byte WAL header plus 100 frames, each a 24-byte frame header
        // and a 4096-byte page, so the message must report 100.
        QVERIFY(wal.resize(32 + 100 * (4096 + 24)));
    }) << "records 158 committed changes but database/Photos.sqlite-wal holds 100";
}

void PhotosDatabaseTest::refusals() {
    QFETCH(bool, realLibrary);
    QFETCH(Damage, damage);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString bundle;
    if (realLibrary) {
        SKIP_WITHOUT_SHARED_LIBRARY(source, "Test-14.0.0.photoslibrary");
        bundle = copyLibrary(source, dir.path());
    } else {
        SampleLibraryOptions options;
        options.withFiles = false;
        bundle = writeSample(dir.path(), options);
    }
    damage(bundle);
    // A failed QVERIFY inside a damage lambda returns only from that lambda. This check stops the
    // test before loading a bundle that wasn't damaged as the row meant.
    if (QTest::currentTestFailed())
        return;
    const Result<SnapshotPointer> loaded = PhotosDatabase::load(bundle);
    QVERIFY(!loaded.ok());
    // The message must contain the row's text and start with the bundle path, so every refusal
    // names the library it concerns.
    QVERIFY2(loaded.error().message.contains(message), qPrintable(loaded.error().message));
    QVERIFY2(loaded.error().message.startsWith(bundle), qPrintable(loaded.error().message));
}

void PhotosDatabaseTest::newerModelWarnsAndReads() {
    QTemporaryDir dir;
    SampleLibraryOptions options;
    options.withFiles = false;
    const QString bundle = writeSample(dir.path(), options);
    // 18005 is a model version the loader must accept with exactly one warning, while still
    // reading every asset.
    setModelVersion(bundle, 18005);
    const Result<SnapshotPointer> loaded = PhotosDatabase::load(bundle);
    QVERIFY(loaded.ok());
    QCOMPARE((*loaded)->modelVersion, 18005);
    QCOMPARE((*loaded)->warnings.size(), 1);
    QVERIFY((*loaded)->warnings.constFirst().contains(QStringLiteral("newer than Photos 9")));
    QCOMPARE((*loaded)->assets.size(), options.assetCount);
}

void PhotosDatabaseTest::readingLeavesTheBundleAlone_data() {
    QTest::addColumn<QString>("library");
    QTest::newRow("Photos 9, with log") << "Test-14.0.0.photoslibrary";
    QTest::newRow("Photos 5, with log") << "Test-Cloud-10.15.6.photoslibrary";
    QTest::newRow("sample, no log") << QString();
}

void PhotosDatabaseTest::readingLeavesTheBundleAlone() {
    QFETCH(QString, library);
    QTemporaryDir dir;
    QString bundle;
    if (library.isEmpty()) {
        bundle = writeSample(dir.path());
    } else {
        SKIP_WITHOUT_SHARED_LIBRARY(source, library);
        bundle = copyLibrary(source, dir.path());
    }
    // Hashes every file below the bundle before and after loading. A changed byte, or a file added
    // or removed, makes the two maps differ.
    const QMap<QString, QByteArray> before = fileHashes(bundle);
    const Result<SnapshotPointer> loaded = PhotosDatabase::load(bundle);
    QVERIFY2(loaded.ok(), loaded.ok() ? "" : qPrintable(loaded.error().message));
    QCOMPARE(fileHashes(bundle), before);
    // Loading must not leave a rollback journal beside the database.
    QVERIFY(!QFileInfo::exists(databasePath(bundle) + "-journal"));
    // The sample has no log, so loading must not create -shm or -wal. The real copies already have
    // both, so for them only the unchanged hashes are checked.
    if (library.isEmpty()) {
        QVERIFY(!QFileInfo::exists(databasePath(bundle) + "-shm"));
        QVERIFY(!QFileInfo::exists(databasePath(bundle) + "-wal"));
    }
}

// Spaces, "#", "?" and "%" in the path must reach SQLite as the file's name, not as
// parts of its URI (which could open another, empty database).
void PhotosDatabaseTest::pathsThatMeanSomethingInAUri() {
    QTemporaryDir dir;
    // The folder name holds a space, "#", "?", "%20" and a non-ASCII letter.
    const QString parent = dir.filePath(QStringLiteral("My Photos #1?%20 ü"));
    QVERIFY(QDir().mkpath(parent));
    SampleLibraryOptions options;
    options.withFiles = false;
    // The sample part runs first, so it is checked even when the shared library is absent and the
    // skip below ends the test.
    const Result<SnapshotPointer> sample = PhotosDatabase::load(writeSample(parent, options));
    QVERIFY(sample.ok());
    QCOMPARE((*sample)->assets.size(), options.assetCount);

    SKIP_WITHOUT_SHARED_LIBRARY(source, "Test-14.0.0.photoslibrary");
    const Result<SnapshotPointer> copied = PhotosDatabase::load(copyLibrary(source, parent));
    QVERIFY(copied.ok());
    // 16 is the row count realLibraryFigures expects for the same library.
    QCOMPARE((*copied)->assets.size(), 16);
}

void PhotosDatabaseTest::nullDatesComeFirst() {
    QTemporaryDir dir;
    SampleLibraryOptions options;
    options.withFiles = false;
    // 200 assets give the sample enough rows that at least two of them must be undated.
    options.assetCount = 200;
    const QString bundle = writeSample(dir.path(), options);
    const Result<SnapshotPointer> loaded = PhotosDatabase::load(bundle);
    QVERIFY(loaded.ok());
    QList<AssetRecord> assets;
    // Rebuilds the asset list in library order so neighbours can be compared.
    for (const qint32 row : (*loaded)->libraryOrder)
        assets.append((*loaded)->assets.at(row));
    QCOMPARE(assets.size(), (*loaded)->assets.size());
    qsizetype undated = 0;
    // Counts the undated assets at the front. If an undated asset came after a dated one, the loop
    // below would fail on it.
    while (undated < assets.size() && !assets.at(undated).creationDate.isValid())
        ++undated;
    QVERIFY(undated >= 2);
    // After the first dated asset, every date must be valid and not earlier than the one before
    // it.
    for (qsizetype i = undated; i < assets.size(); ++i) {
        QVERIFY(assets.at(i).creationDate.isValid());
        if (i > undated)
            QVERIFY(assets.at(i - 1).creationDate <= assets.at(i).creationDate);
    }
    // Undated assets keep ascending pk order among themselves, so their order is stable.
    for (qsizetype i = 1; i < undated; ++i)
        QVERIFY(assets.at(i - 1).pk < assets.at(i).pk);
}

void PhotosDatabaseTest::burstKeepsOnlyItsPicks() {
    QTemporaryDir dir;
    SampleLibraryOptions options;
    options.withFiles = false;
    const QString bundle = writeSample(dir.path(), options);
    // A user pick beside the key pick and the hidden members.
    QVERIFY(
        execute(bundle, QStringLiteral("UPDATE ZASSET SET ZAVALANCHEPICKTYPE = 8, ZVISIBILITYSTATE = 0 WHERE "
                                       "Z_PK = (SELECT max(Z_PK) FROM ZASSET WHERE ZAVALANCHEPICKTYPE = 2)"))
            .ok());
    const Result<SnapshotPointer> loaded = PhotosDatabase::load(bundle);
    QVERIFY(loaded.ok());
    QMap<int, int> listed;
    QMap<int, int> listedWithAll;
    for (const AssetRecord &asset : (*loaded)->assets) {
        if (!asset.isBurstMember())
            continue;
        // listed uses inUserLibrary's default; listedWithAll passes true, which the expected maps
        // show also lets hidden type-2 members through.
        listed[asset.burstPickType] += asset.inUserLibrary();
        listedWithAll[asset.burstPickType] += asset.inUserLibrary(true);
    }
    // By default no type-2 member is listed, while types 8 and 16 each give one. With true, one
    // type-2 member is listed as well.
    QCOMPARE(listed, (QMap<int, int>{{2, 0}, {8, 1}, {16, 1}}));
    QCOMPARE(listedWithAll, (QMap<int, int>{{2, 1}, {8, 1}, {16, 1}}));
}

void PhotosDatabaseTest::coreDataDates_data() {
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<QString>("expected"); // ISO text, or "far future"/"far past"

    // Core Data counts seconds from 2001-01-01 UTC. Negative values fall before it, and values can
    // be integers or reals.
    QTest::newRow("epoch") << QVariant(qint64(0)) << "2001-01-01T00:00:00.000Z";
    // 519637736.518 seconds gives 2017-06-20T07:48:56.518Z, so the fraction survives as
    // milliseconds.
    QTest::newRow("fraction") << QVariant(519637736.518) << "2017-06-20T07:48:56.518Z";
    QTest::newRow("before 1970") << QVariant(qint64(-1000000000)) << "1969-04-24T22:13:20.000Z";
    QTest::newRow("year 3.9 million") << QVariant(qint64(123456789012345)) << "far future";
    // The integer limits and the infinite or huge reals must still give a valid date, just beyond
    // a million years either way, rather than an invalid one.
    QTest::newRow("largest integer") << QVariant(std::numeric_limits<qint64>::max()) << "far future";
    QTest::newRow("smallest integer") << QVariant(std::numeric_limits<qint64>::min()) << "far past";
    QTest::newRow("huge real") << QVariant(1e300) << "far future";
    QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << "far future";
    QTest::newRow("minus infinite") << QVariant(-std::numeric_limits<double>::infinity()) << "far past";
}

void PhotosDatabaseTest::coreDataDates() {
    QFETCH(QVariant, seconds);
    QFETCH(QString, expected);
    // typeId chooses the double or the integer overload, so each row tests the overload matching
    // how its value was stored.
    const QDateTime date = seconds.typeId() == QMetaType::Double
                               ? PhotosDatabase::dateFromCoreData(seconds.toDouble())
                               : PhotosDatabase::dateFromCoreData(seconds.toLongLong());
    // Every row must give a valid UTC date, including the infinities.
    QVERIFY(date.isValid());
    QCOMPARE(date.timeSpec(), Qt::UTC);
    if (expected == QStringLiteral("far future"))
        QVERIFY(date > QDateTime(QDate(1000000, 1, 1), QTime(0, 0), Qt::UTC));
    else if (expected == QStringLiteral("far past"))
        QVERIFY(date < QDateTime(QDate(-1000000, 1, 1), QTime(0, 0), Qt::UTC));
    else
        QCOMPARE(date.toString(Qt::ISODateWithMs), expected);
}

ORVANE_TEST_MAIN(PhotosDatabaseTest)
#include "PhotosDatabaseTest.moc"
