// The whole road on a sample library: scan, export with the osxphotos stand-in or the
// real osxphotos (local originals, then iCloud-only ones in several chunks), verified
// deletion, rescan.
#include "EngineFixture.h"
#include "LibraryFixtures.h"
#include "TestEnvironment.h"
#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/AppPaths.h"
#include "platform/Config.h"
#include "platform/FileDigest.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/Preferences.h"
#include "support/Files.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>

#include <csignal>

using namespace std::chrono_literals;

namespace {

const QString standin = QStringLiteral(ORVANE_BIN_DIR "/osxphotos-standin");

struct Archive : EngineFixture {
    QString library;
    QString dest = dir.filePath("Archive");

    explicit Archive(const SampleLibraryOptions &options, const QString &tool = standin) {
        prepare(tool);
        library = LibraryFixtures::writeSample(dir.path(), options);
    }

    // A copy of a real library, never the library itself.
    explicit Archive(const QString &realLibrary, const QString &tool = standin) {
        prepare(tool);
        library = LibraryFixtures::copyLibrary(realLibrary, dir.path());
    }

    void prepare(const QString &tool) {
        Config::setOverride("ov.osxphotosPath", tool);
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

    // The sums of the tool's closing lines: exported, skipped, missing, error.
    QList<qint64> toolSummaries() const {
        static const QRegularExpression summary(
            QStringLiteral("^Processed: \\d+ photos?, exported: (\\d+), updated: \\d+, skipped: (\\d+), "
                           "updated EXIF data: 0, missing: (\\d+), error: (\\d+)$"));
        QList<qint64> sums(4, 0);
        // The tool's own closing lines are the details behind the log's worded ones.
        for (const LogLine &line : engine->logLines()) {
            const QRegularExpressionMatch match = summary.match(line.detail);
            for (int i = 0; match.hasMatch() && i < 4; ++i)
                sums[i] += match.captured(i + 1).toLongLong();
        }
        return sums;
    }

    QStringList log() const {
        QStringList lines;
        for (const LogLine &line : engine->logLines())
            lines.append(line.text);
        return lines;
    }
};

// What a row of a table over tools and libraries runs with: the export tool, a copy of a
// shared library (none: a sample library), or why it cannot run here.
struct ToolAndLibrary {
    QString tool;
    QString library;
    QString skipped;

    std::unique_ptr<Archive> archive(const SampleLibraryOptions &options = {}) const {
        return library.isEmpty() ? std::make_unique<Archive>(options, tool)
                                 : std::make_unique<Archive>(library, tool);
    }
};

ToolAndLibrary toolAndLibrary(bool real, const QString &library) {
    ToolAndLibrary row{real ? realOsxphotos() : standin, {}, {}};
    if (row.tool.isEmpty())
        row.skipped =
            QStringLiteral("the real osxphotos is not beside this checkout (../shared/osxphotos-0.67.10)");
    if (!library.isEmpty()) {
        row.library = sharedLibrary(library);
        if (row.library.isEmpty())
            row.skipped =
                QStringLiteral("shared Photos libraries are not beside this checkout (../shared/libraries)");
    }
    return row;
}

// Rows for the stand-in and the real tool over a sample library and the shared ones named.
void addToolAndLibraryRows(const QList<std::pair<const char *, QString>> &libraries) {
    QTest::addColumn<bool>("real");
    QTest::addColumn<QString>("library"); // empty: a sample library
    for (const bool real : {false, true}) {
        const char *tool = real ? "osxphotos" : "stand-in";
        QTest::addRow("%s, sample library", tool) << real << QString();
        for (const auto &[name, folder] : libraries)
            QTest::addRow("%s, %s", tool, name) << real << folder;
    }
}

} // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportThenDeleteVerified();
    void killedExportLosesNothingAndCopiesNothingTwice();
    void realLibrariesLoseNoUnarchivedOriginal_data();
    void realLibrariesLoseNoUnarchivedOriginal();
    void eachToolArchivesAndDeletesOnlyWhatIsProven_data();
    void eachToolArchivesAndDeletesOnlyWhatIsProven();
    void toolCrashIsShownAndLeavesNothingBehind_data();
    void toolCrashIsShownAndLeavesNothingBehind();
    void editsAreDeletedOnlyWithTheirRenderings_data();
    void editsAreDeletedOnlyWithTheirRenderings();
    void originalOnDiskDecidesOverTheDatabaseSize();
    void deletionsCountOnTheArchiveThatProvedThem();
    void damagedCopiesAreFoundAndRepaired();
    void archiveIsKnownByItsMarker_data();
    void archiveIsKnownByItsMarker();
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

void EndToEndTest::eachToolArchivesAndDeletesOnlyWhatIsProven_data() {
    addToolAndLibraryRows({{"Photos 9 library", QStringLiteral("Test-14.0.0.photoslibrary")},
                           {"Photos 5 library", QStringLiteral("Test-Cloud-10.15.6.photoslibrary")}});
}

// Export, export again, delete, rescan: every file the tool wrote is recorded with its
// digest, the counts are the tool's own counted by asset, the second export finds it all
// archived, and
// only assets whose every original was archived and proven are deleted.
void EndToEndTest::eachToolArchivesAndDeletesOnlyWhatIsProven() {
    QFETCH(bool, real);
    QFETCH(QString, library);
    const ToolAndLibrary row = toolAndLibrary(real, library);
    if (!row.skipped.isEmpty())
        QSKIP(qPrintable(row.skipped));
    const std::unique_ptr<Archive> made = row.archive();
    Archive &archive = *made;
    OrvaneViewModel &engine = archive.scanned();
    const AssetList eligible = engine.eligibleAssets;
    // Assets with an original that is nowhere on this machine, not even in iCloud.
    QSet<QString> incomplete;
    for (const PhotoAsset &asset : eligible) {
        for (const OriginalFile &file : archive.reader->snapshot()->originalFiles(
                 *archive.reader->snapshot()->assetByLocalIdentifier(asset.localIdentifier))) {
            const QString standIn = archive.library + QStringLiteral("/orvane-icloud/") + file.relativePath;
            if (!QFileInfo(file.path).isFile() && !QFileInfo(standIn).isFile())
                incomplete.insert(asset.localIdentifier);
        }
    }

    const ExportOutcome first = QCoro::waitFor(engine.startExport());
    const QString log = archive.log().join(QLatin1Char('\n'));
    QVERIFY2(first.finished, qPrintable(log));
    QCOMPARE(first.notArchived, incomplete.size());
    const QList<qint64> tool1 = archive.toolSummaries();
    // The tool counts files; the run counts assets, each with every file of its own.
    const QList<QString> fileAssets = engine.exportedFileAssets.values();
    const qint64 assetsWritten = QSet<QString>(fileAssets.begin(), fileAssets.end()).size();
    QCOMPARE(first.exported, assetsWritten);
    QCOMPARE(engine.historyRuns().first().exported, assetsWritten); // the history counts assets too
    QCOMPARE(first.skipped, tool1.at(1));
    QCOMPARE(tool1.at(3), 0);

    // Every file on the drive is recorded with its size and digest, and nothing else is.
    const QStringList files = archive.filesOnDrive();
    QCOMPARE(qint64(files.size()), tool1.at(0));
    QHash<QString, RecordFile> recorded;
    for (const SSDExportRecord &record : archive.ssdDB.records())
        for (const RecordFile &file : record.files)
            recorded.insert(file.path, file);
    QCOMPARE(recorded.size(), files.size());
    for (const QString &file : files) {
        const QString path = archive.dest + QLatin1Char('/') + file;
        QVERIFY2(recorded.contains(path), qPrintable(path));
        QCOMPARE(recorded.value(path).fileSize, QFileInfo(path).size());
        QCOMPARE(recorded.value(path).sha256, *sha256OfFile(path));
    }
    const auto records = archive.ssdDB.records();

    OrvaneViewModel &again = archive.scanned();
    const ExportOutcome second = QCoro::waitFor(again.startExport());
    QCOMPARE(second.exported, 0);
    QCOMPARE(second.skipped, assetsWritten);
    QCOMPARE(second.notArchived, incomplete.size());
    QCOMPARE(archive.toolSummaries().at(1), files.size());
    QCOMPARE(archive.ssdDB.records().keys(), records.keys());

    again.setExportVerified(true);
    QCoro::waitFor(again.startDeletion(true));
    OrvaneViewModel &after = archive.scanned();
    QSet<QString> remaining;
    for (const PhotoAsset &asset : after.eligibleAssets)
        remaining.insert(asset.localIdentifier);
    for (const QString &identifier : std::as_const(incomplete))
        QVERIFY2(remaining.contains(identifier), qPrintable(identifier));
    QCOMPARE(remaining.size(), incomplete.size());
    QCOMPARE(archive.filesOnDrive(), files);
}

void EndToEndTest::toolCrashIsShownAndLeavesNothingBehind_data() {
    QTest::addColumn<bool>("real");
    QTest::newRow("stand-in") << false;
    QTest::newRow("osxphotos") << true;
}

// A library without a table Photos always has makes the tool crash: the log keeps its
// message and where its crash log went (the data folder, not the current folder), the
// run does not end green and nothing is recorded.
void EndToEndTest::toolCrashIsShownAndLeavesNothingBehind() {
    QFETCH(bool, real);
    const ToolAndLibrary row = toolAndLibrary(real, QString());
    if (!row.skipped.isEmpty())
        QSKIP(qPrintable(row.skipped));
    SampleLibraryOptions options;
    options.withCloudOnly = false;
    Archive archive(options, row.tool);
    QVERIFY(LibraryFixtures::execute(archive.library, QStringLiteral("DROP TABLE ZPERSON")));
    const QString current = QDir::currentPath();
    OrvaneViewModel &engine = archive.scanned();
    const ExportOutcome outcome = QCoro::waitFor(engine.startExport());

    QVERIFY(!outcome.complete());
    QCOMPARE(outcome.notArchived, engine.eligibleAssets.size());
    QVERIFY(archive.ssdDB.records().isEmpty());
    const QStringList log = archive.log();
    const QString crashLog =
        AppPaths::dataDirectory() + QStringLiteral("/osxphotos-work/osxphotos_crash.log");
    QVERIFY2(log.contains(QStringLiteral("no such table: ZPERSON")), qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY2(log.contains(QStringLiteral("Crash log written to '%1'").arg(crashLog)),
             qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo::exists(crashLog));
    QVERIFY(!QFileInfo::exists(current + QStringLiteral("/osxphotos_crash.log")));
    for (const LogLine &line : engine.logLines()) {
        if (line.text.startsWith(QStringLiteral("✓ Done")))
            QVERIFY(line.colour != LogColour::Green);
    }
}

void EndToEndTest::editsAreDeletedOnlyWithTheirRenderings_data() {
    addToolAndLibraryRows({{"Photos 9 library", QStringLiteral("Test-14.0.0.photoslibrary")}});
}

// An edited asset is archived as its original and its rendering, each proven by content;
// it is deleted only when both are. A rendering the library lacks, or whose copy is gone
// from the archive, keeps its asset.
void EndToEndTest::editsAreDeletedOnlyWithTheirRenderings() {
    QFETCH(bool, real);
    QFETCH(QString, library);
    const ToolAndLibrary row = toolAndLibrary(real, library);
    if (!row.skipped.isEmpty())
        QSKIP(qPrintable(row.skipped));
    SampleLibraryOptions options;
    options.withCloudOnly = false;
    const std::unique_ptr<Archive> made = row.archive(options);
    Archive &archive = *made;
    OrvaneViewModel &engine = archive.scanned();
    const SnapshotPointer snapshot = archive.reader->snapshot();
    // The edited assets whose originals are all on this machine, and their renderings.
    QHash<QString, QString> renderingOf;
    for (const PhotoAsset &asset : engine.eligibleAssets) {
        const AssetRecord &record = *snapshot->assetByLocalIdentifier(asset.localIdentifier);
        const QList<OriginalFile> originals = snapshot->originalFiles(record);
        const bool local = std::all_of(originals.begin(), originals.end(), [](const OriginalFile &file) {
            return QFileInfo(file.path).isFile();
        });
        for (const ResourceRecord &resource : record.resources) {
            const QString rendering = snapshot->renderingPath(record, resource);
            if (local && resource.type != ResourceType::FullSizePairedVideo && QFileInfo(rendering).isFile())
                renderingOf.insert(asset.localIdentifier, rendering);
        }
    }
    QVERIFY(renderingOf.size() >= 2);
    const QStringList edited = renderingOf.keys();
    // The first edit's rendering is gone from the library before the export.
    QVERIFY(QFile::remove(renderingOf.value(edited.at(0))));

    const ExportOutcome exported = QCoro::waitFor(engine.startExport());
    QVERIFY(exported.finished);
    // Named once as what it is.
    QCOMPARE(archive.log().filter(QStringLiteral("⚠ Not archived, edited version missing: ")).size(), 1);
    for (const QString &identifier : edited.mid(1)) {
        const SSDExportRecord record = archive.ssdDB.records().value(assetUUID(identifier));
        const auto copy = std::find_if(record.files.begin(), record.files.end(), [](const RecordFile &file) {
            return QFileInfo(file.path).completeBaseName().endsWith(QLatin1String("_edited"));
        });
        QVERIFY2(copy != record.files.end(), qPrintable(identifier));
        QCOMPARE(copy->sha256, *sha256OfFile(renderingOf.value(identifier)));
    }
    // The second edit's copy is then lost from the archive.
    const SSDExportRecord second = archive.ssdDB.records().value(assetUUID(edited.at(1)));
    for (const RecordFile &file : second.files) {
        if (QFileInfo(file.path).completeBaseName().endsWith(QLatin1String("_edited")))
            QVERIFY(QFile::remove(file.path));
    }

    engine.setExportVerified(true);
    QCoro::waitFor(engine.startDeletion(true));
    OrvaneViewModel &after = archive.scanned();
    QSet<QString> remaining;
    for (const PhotoAsset &asset : after.eligibleAssets)
        remaining.insert(asset.localIdentifier);
    QVERIFY(remaining.contains(edited.at(0)));
    QVERIFY(remaining.contains(edited.at(1)));
    for (const QString &identifier : edited.mid(2))
        QVERIFY2(!remaining.contains(identifier), qPrintable(identifier));
}

// Some libraries record another size than their original's file has (Photos 5 did): the
// copy matches the file, and the file decides.
void EndToEndTest::originalOnDiskDecidesOverTheDatabaseSize() {
    SampleLibraryOptions options;
    options.withCloudOnly = false;
    Archive archive(options);
    QVERIFY(LibraryFixtures::execute(
        archive.library, QStringLiteral("UPDATE ZINTERNALRESOURCE SET ZDATALENGTH = ZDATALENGTH + 3105 "
                                        "WHERE ZVERSION = 0 AND (ZRESOURCETYPE = 0 AND ZDATASTORESUBTYPE = 1 "
                                        "OR ZRESOURCETYPE = 4); "
                                        "UPDATE ZADDITIONALASSETATTRIBUTES SET ZORIGINALFILESIZE = "
                                        "ZORIGINALFILESIZE + 3105")));
    OrvaneViewModel &engine = archive.scanned();
    const ExportOutcome exported = QCoro::waitFor(engine.startExport());
    QVERIFY(exported.complete());
    engine.setExportVerified(true);
    const DeletionOutcome deleted = QCoro::waitFor(engine.startDeletion(true));
    QVERIFY2(deleted.complete(), qPrintable(archive.log().join(QLatin1Char('\n'))));
    QCOMPARE(archive.scanned().eligibleAssets.size(), 0);
}

// Two libraries, two archives: deleting from the first counts on the first archive's
// entry, not on the newest one.
void EndToEndTest::deletionsCountOnTheArchiveThatProvedThem() {
    SampleLibraryOptions options;
    options.withCloudOnly = false;
    options.assetCount = 20;
    Archive first(options);
    options.seed = 2;
    Archive second(options); // its own library and archive folder
    QVERIFY(QCoro::waitFor(first.scanned().startExport()).complete());
    QVERIFY(QCoro::waitFor(second.scanned().startExport()).complete());

    OrvaneViewModel &engine = first.scanned();
    QCOMPARE(engine.historyRuns().size(), 2);
    engine.setExportVerified(true);
    const DeletionOutcome deleted = QCoro::waitFor(engine.startDeletion(true));
    QVERIFY(deleted.complete());
    const HistoryList runs = first.scanned().historyRuns();
    QCOMPARE(runs.at(0).destinationPath, second.dest);
    QCOMPARE(runs.at(0).deleted, 0);
    QCOMPARE(runs.at(1).destinationPath, first.dest);
    QCOMPARE(runs.at(1).deleted, deleted.deleted);
}

// A bit flipped on the drive (its time kept, so the tool finds the copy up to date) and a
// copy removed: the archive check names both, an export no longer counts the flipped one
// up to date, and a repair sets it aside, writes it again and proves it.
void EndToEndTest::damagedCopiesAreFoundAndRepaired() {
    SampleLibraryOptions options;
    options.assetCount = 12;
    options.withCloudOnly = false;
    Archive archive(options);
    archive.scanned();
    archive.exportAll();
    QCOMPARE(archive.engine->errorCount(), 0);
    QList<SSDExportRecord> records = archive.ssdDB.records().values();
    std::sort(records.begin(), records.end(),
              [](const SSDExportRecord &a, const SSDExportRecord &b) { return a.path < b.path; });
    const QString flipped = records.at(0).path;
    const QString removed = records.at(1).path;
    const QByteArray archived = readFile(flipped);
    const QDateTime modified = QFileInfo(flipped).lastModified();
    QByteArray damaged = archived;
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x10);
    writeFile(flipped, damaged);
    QFile touched(flipped);
    QVERIFY(touched.open(QIODevice::ReadWrite) &&
            touched.setFileTime(modified, QFileDevice::FileModificationTime));
    touched.close();
    QVERIFY(QFile::remove(removed));

    OrvaneViewModel &engine = archive.scanned();
    ArchiveCheckResult found = QCoro::waitFor(engine.checkArchive(archive.dest, false));
    QCOMPARE(found.damage, (QList<ArchiveDamage>{{ArchiveDamage::Changed, flipped, records.at(0).uuid, {}},
                                                 {ArchiveDamage::Missing, removed, records.at(1).uuid, {}}}));
    QVERIFY(!found.allProven());

    // The tool judges the flipped copy by its size and time; the export reads it back.
    archive.exportAll();
    QCOMPARE(engine.skippedCount(), records.size() - 2); // counted by asset
    QCOMPARE(engine.exportedCount(), 1);                 // the removed copy, written again
    QCOMPARE(engine.errorCount(), 1);

    const ArchiveCheckResult repaired = QCoro::waitFor(engine.checkArchive(archive.dest, true));
    QVERIFY2(repaired.allProven(), qPrintable(archive.log().join('\n')));
    QCOMPARE(repaired.repaired, QStringList{records.at(0).uuid});
    QCOMPARE(repaired.filesProven, repaired.filesChecked);
    QCOMPARE(readFile(flipped), archived);
    QStringList setAside;
    QDirIterator aside(archive.dest + "/Set aside by Orvane", QDir::Files, QDirIterator::Subdirectories);
    while (aside.hasNext())
        setAside.append(aside.next());
    QCOMPARE(setAside.size(), 1);
    QVERIFY(setAside.first().endsWith(QDir(archive.dest).relativeFilePath(flipped)));
    QCOMPARE(readFile(setAside.first()), damaged); // never overwritten

    const ArchiveCheckResult after = QCoro::waitFor(engine.checkArchive(archive.dest, false));
    QVERIFY(after.allProven());
    QVERIFY(after.damage.isEmpty() && after.unrecorded.isEmpty());
}

// The same archive reached through a link or after its folder was renamed (a drive mounted
// under another name): its records follow it, and nothing is copied twice.
void EndToEndTest::archiveIsKnownByItsMarker_data() {
    QTest::addColumn<bool>("renamed");     // else reached through a link
    QTest::addColumn<bool>("deleteAfter"); // else exported again
    QTest::newRow("through a link, exported again") << false << false;
    QTest::newRow("renamed, exported again") << true << false;
    QTest::newRow("renamed, deleted from") << true << true;
}

void EndToEndTest::archiveIsKnownByItsMarker() {
    QFETCH(bool, renamed);
    QFETCH(bool, deleteAfter);
    SampleLibraryOptions options;
    options.assetCount = 12;
    options.withCloudOnly = false;
    Archive archive(options);
    archive.scanned();
    archive.exportAll();
    const QStringList written = archive.filesOnDrive();
    QVERIFY(QFileInfo::exists(archive.dest + "/.orvane-archive"));
    const QString elsewhere = archive.dir.filePath("Elsewhere");
    QVERIFY(renamed ? QDir().rename(archive.dest, elsewhere) : QFile::link(archive.dest, elsewhere));
    archive.dest = elsewhere;

    OrvaneViewModel &engine = archive.scanned();
    const ArchiveCheckResult checked = QCoro::waitFor(engine.checkArchive(elsewhere, false));
    QVERIFY2(checked.allProven() && checked.filesProven == written.size(),
             qPrintable(archive.log().join('\n')));
    if (deleteAfter) {
        engine.setExportedDestinationURL(QUrl::fromLocalFile(elsewhere));
        engine.setExportVerified(true);
        QCoro::waitFor(engine.startDeletion(false));
        QVERIFY2(
            archive.log().contains(QStringLiteral("✓ Deleted %1 items. iCloud storage will update shortly.")
                                       .arg(engine.eligibleAssets.size())),
            qPrintable(archive.log().join('\n')));
        return;
    }
    archive.exportAll();
    QCOMPARE(engine.exportedCount(), 0);
    QCOMPARE(archive.filesOnDrive(), written); // no " (1)" copies beside the first ones
}

ORVANE_TEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
