/*
 * Tests the sample library writer by writing bundles with various SampleLibraryOptions into
 * temporary folders and loading them back with PhotosDatabase::load. loadSample does both steps
 * and returns null, after a warning, when loading fails. The cases check the mix of asset kinds
 * and the extra tables that export tools read, and that every file on disk matches the sizes the
 * database gives. They also check that equal options and seed give byte-identical databases, that
 * an existing database is never overwritten, and that a database-only sample still records where
 * its originals are.
 */
#include "LibraryFixtures.h"
#include "TestEnvironment.h"

#include "platform/PhotosDatabase.h"
#include "platform/SampleLibraryWriter.h"
#include "platform/SqliteDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace LibraryFixtures;

class SampleLibraryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyCaseIsThere();
    void filesMatchTheDatabase_data();
    void filesMatchTheDatabase();
    void sameOptionsSameLibrary();
    void refusesAFolderInUse();
    void databaseOnly();
};

// Creates the parent first, because writeSample writes the bundle inside it.
static SnapshotPointer loadSample(const QString &parent, const SampleLibraryOptions &options) {
    QDir().mkpath(parent);
    const Result<SnapshotPointer> loaded = PhotosDatabase::load(writeSample(parent, options));
    if (!loaded)
        qWarning() << loaded.error().message;
    return loaded ? *loaded : nullptr;
}

void SampleLibraryTest::everyCaseIsThere() {
    QTemporaryDir dir;
    SampleLibraryOptions options;
    // A fixed newest date keeps the dates reproducible and lets them be bounded.
    options.newestDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC);
    const SnapshotPointer snapshot = loadSample(dir.path(), options);
    QVERIFY(snapshot);
    QCOMPARE(snapshot->modelVersion, 17120);
    QCOMPARE(snapshot->assets.size(), 60);

    int images = 0, videos = 0, undated = 0, favourites = 0, live = 0, pairs = 0, hidden = 0, trashed = 0;
    int burstListed = 0, burstHidden = 0, cloud = 0, inAlbum = 0, edited = 0;
    for (const AssetRecord &asset : snapshot->assets) {
        // Only dated assets are bounded: no later than 2024-06-01 and after 2004-05-31, twenty
        // years and a day earlier.
        if (asset.creationDate.isValid()) {
            QVERIFY(asset.creationDate <= options.newestDate);
            QVERIFY(asset.creationDate > options.newestDate.addYears(-20).addDays(-1));
        }
        undated += !asset.creationDate.isValid();
        hidden += asset.hidden;
        trashed += asset.isTrashed();
        // Burst members are counted before the user-library filter, split into those listed and
        // those kept out.
        if (asset.isBurstMember())
            (asset.inUserLibrary() ? burstListed : burstHidden) += 1;
        // The remaining tallies cover only assets in the user library.
        if (!asset.inUserLibrary())
            continue;
        images += asset.mediaType() == MediaType::Image;
        videos += asset.mediaType() == MediaType::Video;
        favourites += asset.favorite;
        live += asset.kindSubtype == 2;
        edited += asset.hasAdjustments;
        inAlbum += !asset.albums.isEmpty();
        for (const ResourceRecord &resource : asset.resources)
            pairs += resource.type == ResourceType::AlternatePhoto;
        // Counts assets whose main original is not on disk.
        cloud += !snapshot->originalFile(asset, *asset.mainResource()).locallyAvailable;
    }
    QVERIFY(images > 30);
    QVERIFY(videos > 5);
    QVERIFY(undated >= 2);
    QVERIFY(favourites >= 3);
    QCOMPARE(live, 2);   // one of them edited
    QCOMPARE(edited, 3); // a photo, a Live Photo and a video
    QCOMPARE(pairs, 2);  // one local, one only in iCloud
    QCOMPARE(hidden, 1);
    QCOMPARE(trashed, 1);
    QCOMPARE(burstListed, 1);
    QCOMPARE(burstHidden, 2);
    QVERIFY(cloud >= 4);
    QVERIFY(inAlbum > 10);

    QStringList titles;
    for (const AlbumRecord &album : snapshot->albums)
        titles.append(album.title.value_or(QStringLiteral("<none>")));
    // Read straight from the database, so the album named "Untitled Album" keeps its title here.
    QCOMPARE(titles, (QStringList{"Best of", "Family", "Holidays", "Shared with friends", "Untitled Album"}));

    // What Photos keeps about every library and export tools read: people with their
    // faces, keywords, a moment for every dated asset, the description of each edit.
    Result<SqliteDatabase> db =
        SqliteDatabase::open(SqliteDatabase::fileUri(databasePath(snapshot->bundlePath), "mode=ro"), false);
    QVERIFY(db);
    // Each query must return one row holding the expected count; the two moment queries count
    // violations, so 0 means none.
    const struct {
        const char *sql;
        qint64 expected;
    } counts[] = {
        {"SELECT count(*) FROM ZPERSON", 2},
        {"SELECT count(*) FROM ZPERSON p JOIN ZDETECTEDFACE f ON f.Z_PK = p.ZKEYFACE AND f.ZPERSONFORFACE = "
         "p.Z_PK",
         2},
        {"SELECT count(*) FROM ZKEYWORD", 2},
        {"SELECT count(DISTINCT Z_40KEYWORDS) FROM Z_1KEYWORDS", 2},
        {"SELECT count(*) FROM ZASSET WHERE ZDATECREATED IS NOT NULL AND ZMOMENT IS NULL", 0},
        {"SELECT count(*) FROM ZASSET a JOIN ZMOMENT m ON m.Z_PK = a.ZMOMENT "
         "WHERE a.ZDATECREATED < m.ZSTARTDATE OR a.ZDATECREATED > m.ZENDDATE",
         0},
        {"SELECT count(*) FROM ZADDITIONALASSETATTRIBUTES t JOIN ZUNMANAGEDADJUSTMENT u "
         "ON u.Z_PK = t.ZUNMANAGEDADJUSTMENT AND u.ZASSETATTRIBUTES = t.Z_PK",
         3},
    };
    for (const auto &count : counts) {
        Result<SqliteStatement> query = db.value().prepare(QString::fromLatin1(count.sql));
        // The SQL text is the failure message, so a failing query names itself.
        QVERIFY2(query && query.value().step(), count.sql);
        QCOMPARE(query.value().int64(0), count.expected);
    }
}

void SampleLibraryTest::filesMatchTheDatabase_data() {
    QTest::addColumn<qint64>("originalSize");
    QTest::addColumn<bool>("withCloudOnly");
    // originalSize 0 asks for varied sizes, checked below as 20 to 200 KiB; withCloudOnly decides
    // whether some originals exist only in the cloud folder.
    QTest::newRow("varied sizes") << qint64(0) << true;
    QTest::newRow("fixed size") << qint64(300000) << true;
    QTest::newRow("all local") << qint64(0) << false;
}

void SampleLibraryTest::filesMatchTheDatabase() {
    QFETCH(qint64, originalSize);
    QFETCH(bool, withCloudOnly);
    QTemporaryDir dir;
    SampleLibraryOptions options;
    options.originalSize = originalSize;
    options.withCloudOnly = withCloudOnly;
    const SnapshotPointer snapshot = loadSample(dir.path(), options);
    QVERIFY(snapshot);
    const QString standIn = snapshot->cloudStandInDirectory() + QLatin1Char('/');
    int files = 0, inCloud = 0, editFiles = 0;
    for (const AssetRecord &asset : snapshot->assets) {
        QCOMPARE(asset.originalFileSize, asset.mainResource()->dataLength);
        for (const OriginalFile &file : snapshot->originalFiles(asset)) {
            const bool local = file.locallyAvailable;
            inCloud += !local;
            // A local original is read from its path and a cloud-only one from
            // cloudStandInDirectory() under its relative path, so each file is found in exactly
            // one place.
            const QString path = local ? file.path : standIn + file.relativePath;
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QCOMPARE(local, !QFileInfo::exists(standIn + file.relativePath));
            QFile bytes(path);
            QVERIFY(bytes.open(QIODevice::ReadOnly));
            const QByteArray content = bytes.readAll();
            QCOMPARE(content.size(), *file.dataLength);
            if (originalSize > 0)
                QCOMPARE(content.size(), originalSize);
            else
                QVERIFY(content.size() >= 20 * 1024 && content.size() <= 200 * 1024);
            // JPEGs must start with the FF D8 FF start marker and end with FF D9; QuickTime files
            // carry "ftyp" at bytes 4 to 7.
            if (path.endsWith(QStringLiteral(".jpeg"))) {
                QVERIFY(content.startsWith("\xFF\xD8\xFF"));
                QVERIFY(content.endsWith("\xFF\xD9"));
            } else if (path.endsWith(QStringLiteral(".mov"))) {
                QCOMPARE(content.mid(4, 4), QByteArrayLiteral("ftyp"));
            }
            ++files;
        }
        // An edit: its full-size renderings, of the sizes the database gives, and its recipe.
        const QString renders = snapshot->bundlePath + QStringLiteral("/resources/renders/") +
                                asset.directory + QLatin1Char('/') + asset.uuid();
        for (const ResourceRecord &resource : asset.resources) {
            const QString suffix =
                resource.type == ResourceType::FullSizePhoto         ? QStringLiteral("_1_201_a.jpeg")
                : resource.type == ResourceType::FullSizeVideo       ? QStringLiteral("_2_0_a.mov")
                : resource.type == ResourceType::FullSizePairedVideo ? QStringLiteral("_2_100_a.mov")
                                                                     : QString();
            if (suffix.isEmpty())
                continue;
            QCOMPARE(QFileInfo(renders + suffix).size(), resource.dataLength.value_or(-1));
            ++editFiles;
        }
        // Every adjusted asset also has a .plist recipe beside its renders.
        if (asset.hasAdjustments) {
            QVERIFY(QFileInfo(renders + QStringLiteral(".plist")).isFile());
            ++editFiles;
        }
    }
    // Four renders plus three recipes, matching the three edited assets of the default sample.
    QCOMPARE(editFiles, 4 + 3);
    QCOMPARE(inCloud > 0, withCloudOnly);
    QCOMPARE(QFileInfo::exists(snapshot->cloudStandInDirectory()), withCloudOnly);
    int onDisk = 0;
    // Counts every file in the bundle recursively, cloud-only originals included, each counted
    // once wherever it lies.
    for (QDirIterator it(snapshot->bundlePath, QDir::Files, QDirIterator::Subdirectories); it.hasNext();
         it.next())
        ++onDisk;
    // Every original and edit file once, plus the two database files.
    QCOMPARE(onDisk, files + editFiles + 2);
    QVERIFY(QFileInfo::exists(snapshot->bundlePath + QStringLiteral("/database/photos.db")));
}

void SampleLibraryTest::sameOptionsSameLibrary() {
    QTemporaryDir dir;
    SampleLibraryOptions options;
    // No files are written, so only the database is compared between runs.
    options.withFiles = false;
    options.newestDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0), Qt::UTC);
    const SnapshotPointer first = loadSample(dir.filePath(QStringLiteral("a")), options);
    const SnapshotPointer second = loadSample(dir.filePath(QStringLiteral("b")), options);
    options.seed = 2;
    // Changing only the seed must change the result.
    const SnapshotPointer otherSeed = loadSample(dir.filePath(QStringLiteral("c")), options);
    QVERIFY(first && second && otherSeed);
    // One row per asset: identifier, creation date to the millisecond and main resource size.
    auto describe = [](const LibrarySnapshot &snapshot) {
        QStringList rows;
        for (const AssetRecord &asset : snapshot.assets)
            rows.append(asset.localIdentifier + asset.creationDate.toString(Qt::ISODateWithMs) +
                        QString::number(asset.mainResource()->dataLength.value_or(-1)));
        return rows;
    };
    QCOMPARE(describe(*second), describe(*first));
    QVERIFY(describe(*otherSeed) != describe(*first));
    QFile a(databasePath(first->bundlePath));
    QFile b(databasePath(second->bundlePath));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The same options must also give byte-identical database files.
    QVERIFY(a.readAll() == b.readAll());
}

void SampleLibraryTest::refusesAFolderInUse() {
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Existing.photoslibrary"));
    QDir().mkpath(bundle + QStringLiteral("/database"));
    QFile keep(bundle + QStringLiteral("/database/Photos.sqlite"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("precious");
    keep.close();
    // A bundle with an existing Photos.sqlite is refused with "already exists", and the file keeps
    // its bytes.
    const Status written = writeSampleLibrary(bundle);
    QVERIFY(!written.ok());
    QVERIFY(written.error().message.contains(QStringLiteral("already exists")));
    QVERIFY(keep.open(QIODevice::ReadOnly));
    QCOMPARE(keep.readAll(), QByteArrayLiteral("precious"));

    // An empty folder is fine.
    const QString empty = dir.filePath(QStringLiteral("Empty.photoslibrary"));
    QDir().mkpath(empty);
    QVERIFY(writeSampleLibrary(empty).ok());
}

void SampleLibraryTest::databaseOnly() {
    QTemporaryDir dir;
    SampleLibraryOptions options;
    options.withFiles = false;
    // 500 assets without files keeps the case fast while still giving a large database.
    options.assetCount = 500;
    const SnapshotPointer snapshot = loadSample(dir.path(), options);
    QVERIFY(snapshot);
    QCOMPARE(snapshot->assets.size(), 500);
    QVERIFY(!QFileInfo::exists(snapshot->cloudStandInDirectory()));
    // Without files, there is neither a cloud folder nor anything in originals.
    QVERIFY(QDir(snapshot->originalsDirectory()).isEmpty());
    // The database alone still says where the originals are.
    qsizetype local = 0;
    for (const AssetRecord &asset : snapshot->assets)
        local += asset.mainResource()->localAvailability >= 1;
    QVERIFY(local > 400);
}

ORVANE_TEST_MAIN(SampleLibraryTest)
#include "SampleLibraryTest.moc"
