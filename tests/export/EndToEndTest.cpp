// The whole road on a sample library: scan, export with the osxphotos stand-in (local
// originals, then iCloud-only ones in several chunks), verified deletion, rescan.
#include "EngineFixture.h"
#include "LibraryFixtures.h"
#include "TestEnvironment.h"
#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/AppPaths.h"
#include "platform/Config.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/Preferences.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

#include <csignal>

using namespace std::chrono_literals;

namespace {

struct Archive : EngineFixture {
    QString library;
    QString dest = dir.filePath("Archive");

    explicit Archive(const SampleLibraryOptions &options) {
        prepare();
        library = LibraryFixtures::writeSample(dir.path(), options);
    }

    // A copy of a real library, never the library itself.
    explicit Archive(const QString &realLibrary) {
        prepare();
        library = LibraryFixtures::copyLibrary(realLibrary, dir.path());
    }

    void prepare() {
        Config::setOverride("ov.osxphotosPath", QStringLiteral(ORVANE_BIN_DIR) + "/osxphotos-standin");
        QDir().mkpath(dest);
    }

    // A fresh engine, as a new launch would make, scanned with rules that take everything.
    OrvaneViewModel &scanned() {
        makeEngine(&openReader(library));
        engine->setCutoffOverride(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
        engine->setSkipFavourites(false);
        engine->setProtectAllAlbums(false);
        engine->startScan();
        if (!QTest::qWaitFor([&] { return engine->phase() == AppPhase::Ready; }, 20000))
            qFatal("scan did not finish");
        engine->setDestinationURL(QUrl::fromLocalFile(dest));
        engine->exportTuning.settleWait = 1ms;
        return *engine;
    }

    void exportAll() {
        engine->startExport();
        if (!QTest::qWaitFor([&] { return engine->phase() == AppPhase::Done; }, 60000))
            qFatal("export did not finish");
    }

    QStringList filesOnDrive() const {
        QStringList files;
        QDirIterator it(dest, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dest).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    QStringList log() const {
        QStringList lines;
        for (const LogLine &line : engine->logLines())
            lines.append(line.text);
        return lines;
    }
};

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportThenDeleteVerified();
    void killedExportLosesNothingAndCopiesNothingTwice();
    void realLibrariesLoseNoUnarchivedOriginal_data();
    void realLibrariesLoseNoUnarchivedOriginal();
};

void EndToEndTest::exportThenDeleteVerified() {
    Archive archive(SampleLibraryOptions{});
    OrvaneViewModel &engine = archive.scanned();
    const AssetList eligible = engine.eligibleAssets;
    QVERIFY(!engine.eligibleCloudAssets.isEmpty());
    QVERIFY(!engine.eligibleLocalAssets.isEmpty());

    // Room for about two iCloud originals at a time on the volume that holds the library,
    // where fetched originals land.
    QStringList measured;
    engine.exportTuning.freeSpace = [&](const QString &path) {
        measured.append(path);
        return path == archive.library ? 10.0 + 300e3 / bytesPerGB : 500.0;
    };
    archive.exportAll();
    QVERIFY2(!archive.log().filter(QRegularExpression("^Chunk 2: ")).isEmpty(),
             qPrintable(archive.log().join(QLatin1Char('\n'))));
    QCOMPARE(QSet<QString>(measured.begin(), measured.end()), (QSet<QString>{archive.library, archive.dest}));
    QCOMPARE(engine.downloadedFromCloud(), engine.eligibleCloudAssets.size());
    QCOMPARE(engine.errorCount(), 0);
    QVERIFY(engine.exportVerified());

    // Every eligible original lies on the drive under its year and month, at its size.
    const QLocale english(QLocale::English);
    for (const PhotoAsset &asset : eligible) {
        const SSDExportRecord record = archive.ssdDB.records().value(assetUUID(asset.localIdentifier));
        QVERIFY2(!record.path.isEmpty(), qPrintable(asset.localIdentifier));
        const QDate created = asset.creationDate.toUTC().date();
        QVERIFY2(record.path.startsWith(
                     archive.dest +
                     QStringLiteral("/%1/%2/").arg(created.year()).arg(english.monthName(created.month()))),
                 qPrintable(record.path));
        QCOMPARE(QFileInfo(record.path).size(), record.fileSize);
        QCOMPARE(record.fileSize, engine.assetFileSizes.value(asset.localIdentifier));
    }

    engine.requestDelete();
    QVERIFY(engine.showDeleteConfirm());
    engine.startDeletion(false);
    QTRY_VERIFY_WITH_TIMEOUT(engine.phase() == AppPhase::Done, 20000);
    QVERIFY(archive.log().contains(
        QStringLiteral("✓ Deleted %1 items. iCloud storage will update shortly.").arg(eligible.size())));

    const qint64 totalBefore = engine.stats().total;
    OrvaneViewModel &after = archive.scanned(); // a new engine: `engine` is gone
    QCOMPARE(after.eligibleAssets.size(), 0);
    QCOMPARE(after.stats().total, totalBefore - eligible.size());
    QCOMPARE(after.historyRuns().first().deleted, eligible.size());
}

void EndToEndTest::killedExportLosesNothingAndCopiesNothingTwice() {
    SampleLibraryOptions options;
    options.assetCount = 40;
    options.originalSize = 4 * 1024 * 1024;
    Archive archive(options);
    OrvaneViewModel &engine = archive.scanned();
    const AssetList eligible = engine.eligibleAssets;

    // The tool dies the hard way as soon as it reports its first file.
    connect(&engine, &OrvaneViewModel::batchFileCountChanged, this, [&] {
        if (engine.exportProcess && engine.batchFileCount() == 1)
            ::kill(pid_t(engine.exportProcess->processId()), SIGKILL);
    });
    archive.exportAll();
    const QStringList afterKill = archive.filesOnDrive();
    QVERIFY2(archive.ssdDB.records().size() < eligible.size(), "the tool finished before it was killed");
    disconnect(&engine, &OrvaneViewModel::batchFileCountChanged, this, nullptr);

    archive.scanned();
    archive.exportAll();
    const QStringList files = archive.filesOnDrive();
    for (const QString &file : files)
        QVERIFY2(!file.contains(" (1)"), qPrintable(file));
    for (const QString &file : afterKill)
        QVERIFY(files.contains(file));
    for (const PhotoAsset &asset : eligible) {
        const SSDExportRecord record = archive.ssdDB.records().value(assetUUID(asset.localIdentifier));
        QVERIFY2(QFileInfo(record.path).size() == record.fileSize && record.fileSize > 0,
                 qPrintable(asset.localIdentifier));
    }

    // A clean export of the same library gives the very same files.
    Archive clean(options);
    clean.scanned();
    clean.exportAll();
    QCOMPARE(files, clean.filesOnDrive());
}

void EndToEndTest::realLibrariesLoseNoUnarchivedOriginal_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Photos 9, RAW halves absent") << "Test-14.0.0.photoslibrary";
    QTest::newRow("Photos 5, main originals absent") << "Test-Cloud-10.15.6.photoslibrary";
}

// Real libraries have originals that are not on the disk (a RAW half, iCloud-only files):
// whatever the export did, no asset with an original absent from the drive is deleted.
void EndToEndTest::realLibrariesLoseNoUnarchivedOriginal() {
    QFETCH(QString, name);
    SKIP_WITHOUT_SHARED_LIBRARY(source, name);
    Archive archive(source);
    OrvaneViewModel &engine = archive.scanned();
    QSet<QString> incomplete; // assets with an original that is not in the library's folder
    for (const PhotoAsset &asset : engine.eligibleAssets) {
        for (const AssetResource &resource : archive.reader->resources(asset)) {
            const bool original = resource.type == ResourceType::Photo ||
                                  resource.type == ResourceType::Video ||
                                  resource.type == ResourceType::AlternatePhoto;
            if (original && !QFileInfo(resource.localPath).isFile())
                incomplete.insert(asset.localIdentifier);
        }
    }
    const ExportOutcome exported = QCoro::waitFor(engine.startExport());
    QCOMPARE(exported.notArchived, incomplete.size()); // the export says so too
    QVERIFY(!exported.complete());
    const AssetList eligible = engine.eligibleAssets;
    engine.setExportVerified(true);
    QCoro::waitFor(engine.startDeletion(true));

    OrvaneViewModel &after = archive.scanned();
    QSet<QString> remaining;
    for (const PhotoAsset &asset : after.eligibleAssets)
        remaining.insert(asset.localIdentifier);
    qsizetype deleted = 0;
    for (const PhotoAsset &asset : eligible) {
        if (incomplete.contains(asset.localIdentifier))
            QVERIFY2(remaining.contains(asset.localIdentifier), qPrintable(asset.localIdentifier));
        deleted += remaining.contains(asset.localIdentifier) ? 0 : 1;
    }
    QVERIFY2(deleted >= 1, qPrintable(archive.log().join(QLatin1Char('\n'))));
}

ORVANE_TEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
