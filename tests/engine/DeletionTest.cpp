/*
 * Tests how the engine deletes archived assets from a fake photo library. A fixture builds assets
 * whose copies are recorded on a drive archive folder, uploaded to Google, or both, then scans
 * them and marks the export verified. Each test runs a deletion and checks which assets went and
 * in which batches, plus the log lines, progress label, phase and saved history that result.
 * Assets must be added with addExported before scannedEngine, because scannedEngine writes the
 * collected records and scans; a test can edit driveEntries between those two calls. The
 * data-driven tests pass Archived values through QTest columns.
 */
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "platform/Config.h"
#include "platform/FileDigest.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// How an asset of the fixture was archived.
struct Archived {
    // Makes addExported write a real copy into the archive folder and queue a drive record for it.
    bool onDrive = false;
    // Queues an upload record of just the uuid and size; no file is written for Google.
    bool onGoogle = false;
    QString name = {}; // the main original's file name; uuid-based when empty
    // Recorded as today's exports record: every file with its SHA-256. Otherwise as
    // records made before digests: the main original's path and size only.
    bool withDigests = false;
    // The RAW resource takes the main original's base name with ".CR2" and twice its size; its
    // drive copy is recorded with a digest even when withDigests is false.
    bool raw = false;       // a RAW original beside the main one in the library
    bool rawOnDrive = true; // with `raw`: its copy recorded on the drive too
};

// An export folder with real files for the drive records to point at.
struct ArchiveFixture : EngineFixture {
    // Tests may point this elsewhere before addExported, since both addExported and scannedEngine
    // read it.
    QString archive = dir.filePath("Archive");
    // Held here and written to ssdDB only by scannedEngine, so a test can change a record after
    // the files are written but before the engine sees it.
    QList<SSDExportDB::Entry> driveEntries;
    QList<GooglePhotosUploadDB::Entry> googleEntries;

    // Created up front so every recorded path has a folder; tests that need it gone remove it
    // after the scan.
    ArchiveFixture() { QDir().mkpath(archive); }

    // Writes `size` bytes that differ from file to file.
    static QString writeFile(const QString &path, qint64 size) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // Every byte is one letter picked from the path's hash, so a file's content depends on its
        // path as well as its size.
        file.write(QByteArray(size, char('a' + qHash(path) % 26)));
        file.close();
        // The digest is read back from the file just written, so it matches what a later check of
        // the drive will read.
        return *sha256OfFile(path);
    }

    // A library asset, scanned as eligible, archived as `how` says.
    void addExported(const QString &uuid, qint64 size, const Archived &how = {}) {
        FakePhotoLibrary::Asset &asset =
            library.addAsset(uuid, MediaType::Image, "2001-01-01T00:00:00Z", size, true, how.name);
        // completeBaseName drops only the last suffix, so "IMG_1.JPG" gives "IMG_1" and the RAW
        // becomes "IMG_1.CR2".
        const QString stem = QFileInfo(asset.resources.first().originalFilename).completeBaseName();
        if (how.raw) {
            AssetResource raw;
            raw.type = ResourceType::AlternatePhoto;
            raw.originalFilename = stem + ".CR2";
            // With size 100, the RAW resource and its copy are 200 bytes.
            raw.fileSize = size * 2;
            raw.locallyAvailable = true;
            asset.resources.append(raw);
        }
        if (how.onDrive) {
            const QString path = archive + "/" + asset.resources.first().originalFilename;
            // The record starts with no per-file list and carries the library's identity, which
            // the proof checks compare against the library at deletion time.
            SSDExportDB::Entry entry{uuid, size, path, {}, library.identity};
            // The copy is written whether or not digests are recorded, so an old-style record
            // still points at a real file of the right size.
            const QString digest = writeFile(path, size);
            if (how.withDigests)
                entry.files.append({path, size, digest});
            // Leaving rawOnDrive false gives a record that lacks the RAW, which the deletion must
            // refuse.
            if (how.raw && how.rawOnDrive) {
                const QString rawPath = archive + "/" + stem + ".CR2";
                entry.files.append({rawPath, size * 2, writeFile(rawPath, size * 2)});
            }
            driveEntries.append(entry);
        }
        if (how.onGoogle)
            googleEntries.append({uuid, size});
    }

    // Records are written before makeEngine so the new engine sees them, and the destination is
    // set before the scan.
    OrvaneViewModel &scannedEngine() {
        ssdDB.recordExports(driveEntries);
        googleDB.recordUploads(googleEntries);
        OrvaneViewModel &engine = makeEngine();
        engine.setDestinationFolder(archive);
        engine.setProtectAllAlbums(false);
        scan();
        // Deletion needs an exported destination and a verified export; without the verified flag
        // requestDelete opens no dialog.
        engine.setExportedDestinationURL(QUrl::fromLocalFile(archive));
        engine.setExportVerified(true);
        return engine;
    }

    // Blocks until the deletion coroutine finishes; includeGoogleOnly lets assets whose only copy
    // is on Google be deleted too.
    DeletionOutcome runDeletion(bool includeGoogleOnly) {
        return QCoro::waitFor(engine->runDeletion(includeGoogleOnly, engine->currentScanSettings()));
    }

    // Lets tests count orange or red lines that name a specific asset, without depending on the
    // lines of other colours around them.
    QStringList linesIn(LogColour colour) const {
        QStringList lines;
        for (const LogLine &line : engine->logLines())
            if (line.colour == colour)
                lines.append(line.text);
        return lines;
    }
};

} // namespace

// Needed for QTest::addColumn<Archived> and QFETCH to carry the struct through data rows.
Q_DECLARE_METATYPE(Archived)

class DeletionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deletesVerifiedAssetsInBatches();
    void failedBatchIsSkipped();
    void verificationRules();
    void googleOnlyNeedsSecondConfirmation();
    void requestDeleteOpensTheRightDialog();
    void nothingVerifiedChangesNothing();
    void unmountedDriveVerifiesNothing();
    void historyAddsTheCountToTheNewestEntryOnly();
    void everyOriginalIsProvenByItsContent_data();
    void everyOriginalIsProvenByItsContent();
    void quickCheckTrustsSizes();
    void archiveInsideTheLibraryIsRefused_data();
    void archiveInsideTheLibraryIsRefused();
    void stopDuringVerificationDeletesNothing();
    void verificationShowsItsProgress();
    void historyCountsEachCommittedBatch();
    void proofIsTiedToTheLibraryAndTheAsset_data();
    void proofIsTiedToTheLibraryAndTheAsset();
    void killedDeletionIsCountedAtTheNextStart_data();
    void killedDeletionIsCountedAtTheNextStart();
};

// 1234 assets go in batches of 500: 500, 500 and then 234. That makes three batches, each followed
// by a progress label. A successful run clears the verified flag, the destination URL and its
// saved preference, so a further deletion needs a fresh export.
void DeletionTest::deletesVerifiedAssetsInBatches() {
    ArchiveFixture f;
    for (int i = 0; i < 1234; ++i)
        f.addExported(QString::number(i), 10, {.onDrive = true});
    OrvaneViewModel &engine = f.scannedEngine();
    QStringList labels;
    connect(&engine, &OrvaneViewModel::progressLabelChanged, this,
            [&] { labels.append(engine.progressLabel()); });
    f.runDeletion(false);

    QCOMPARE(f.library.deletedBatches.size(), 3);
    QCOMPARE(f.library.deletedBatches.at(2).size(), 234);
    // Only the first three labels are compared, because more label changes follow the last batch.
    QCOMPARE(labels.mid(0, 3),
             (QStringList{"Deleted 500 of 1234…", "Deleted 1000 of 1234…", "Deleted 1234 of 1234…"}));
    QCOMPARE(engine.progressLabel(), "Done — iCloud storage freed");
    QCOMPARE(engine.phase(), AppPhase::Done);
    QVERIFY(!engine.exportVerified());
    QVERIFY(engine.exportedDestinationURL().isEmpty());
    QVERIFY(!Preferences().contains("ov.exportedDestinationPath"));
    QCOMPARE(f.logTexts().last(), "✓ Deleted 1234 items. iCloud storage will update shortly.");
}

// 1500 assets make three batches of 500. The second fails, so 1000 are deleted and 500 stay in the
// library. The summary is orange when some batches failed.
void DeletionTest::failedBatchIsSkipped() {
    ArchiveFixture f;
    for (int i = 0; i < 1500; ++i)
        f.addExported(QString::number(i), 10, {.onDrive = true});
    OrvaneViewModel &engine = f.scannedEngine();
    f.library.deletionOutcomes = {Status{}, Status{Error("The operation couldn’t be completed.")}, Status{}};
    f.runDeletion(false);
    QVERIFY(f.logTexts().contains("Error deleting batch: The operation couldn’t be completed."));
    QCOMPARE(f.logTexts().last(), "✓ Deleted 1000 items. iCloud storage will update shortly.");
    QCOMPARE(engine.logLines().last().colour, LogColour::Orange); // not all went
    QCOMPARE(f.library.assets.size(), 500);
    QCOMPARE(engine.phase(), AppPhase::Done);

    // When no batch went, the summary is a failure's.
    ArchiveFixture none;
    none.addExported(QStringLiteral("A"), 10, {.onDrive = true});
    OrvaneViewModel &refusing = none.scannedEngine();
    none.library.deletionOutcomes = {Status{Error("The operation couldn’t be completed.")}};
    none.runDeletion(false);
    QCOMPARE(none.logTexts().last(), "✓ Deleted 0 items. iCloud storage will update shortly.");
    QCOMPARE(refusing.logLines().last().colour, LogColour::Red);
}

// There are eight assets. DRIVE and BOTH are verified on the SSD, by size only since no digests
// are recorded. GOOGLE is Google-only. RESIZED, GONEFROMDRIVE, NOPATH and NONE are not verified,
// which makes four. ERRORED is held back separately, and NONE has no record at all.
void DeletionTest::verificationRules() {
    ArchiveFixture f;
    f.addExported("DRIVE", 100, {.onDrive = true});
    f.addExported("BOTH", 100, {.onDrive = true, .onGoogle = true});
    f.addExported("GOOGLE", 100, {.onGoogle = true});
    f.addExported("NONE", 100);
    f.addExported("ERRORED", 100, {.onDrive = true, .name = "BROKEN.JPG"});
    f.addExported("RESIZED", 100, {.onDrive = true});
    f.addExported("GONEFROMDRIVE", 100, {.onDrive = true});
    f.addExported("NOPATH", 100);
    OrvaneViewModel &engine = f.scannedEngine();
    // Written after the scan, so it replaces RESIZED's record with one whose size no longer
    // matches the 100-byte original.
    f.ssdDB.recordExports(
        {{"RESIZED", 99, f.archive + "/RESIZED.JPG"}});  // record size differs from the original
    f.ssdDB.recordExports({{"NOPATH", 100, QString()}}); // a record alone proves nothing
    // Removing this copy after the scan leaves a record whose file is gone.
    QFile::remove(f.archive + "/GONEFROM.JPG");
    // Set directly on the engine so this filename counts as errored.
    engine.erroredFilenames = {"BROKEN.JPG"};

    // Google-only assets are included, which is why GOOGLE's local identifier is in the one batch.
    f.runDeletion(true);
    QVERIFY(f.logTexts().contains(
        "⚙ Verification: 2 on SSD, 1 Google Photos only, 4 not verified (2 on SSD by size only)"));
    QVERIFY(f.logTexts().contains("⚠ 1 errored file(s) will NOT be deleted — re-export first."));
    // The three with a record are named with their reason; one has none at all.
    QCOMPARE(f.linesIn(LogColour::Orange).filter(QRegularExpression(" — not deleted\\.$")).size(), 3);
    QVERIFY(f.logTexts().contains("⚠ 1 asset(s) not found in any export record — skipping."));
    QCOMPARE(f.library.deletedBatches,
             (QList<QStringList>{{"DRIVE/L0/001", "BOTH/L0/001", "GOOGLE/L0/001"}}));
}

void DeletionTest::googleOnlyNeedsSecondConfirmation() {
    ArchiveFixture f;
    f.addExported("DRIVE", 100, {.onDrive = true});
    f.addExported("GOOGLE", 100, {.onGoogle = true});
    OrvaneViewModel &engine = f.scannedEngine();
    // With a Google-only asset present, the first call stops at Ready, raises the warning and
    // deletes nothing.
    engine.startDeletion(false);
    QTRY_VERIFY(engine.phase() == AppPhase::Ready);
    QVERIFY(engine.showGooglePhotosDeleteWarning());
    QCOMPARE(engine.googleOnlyCount(), 1);
    QCOMPARE(engine.hasSSDCount(), 1);
    QVERIFY(f.library.deletedBatches.isEmpty());

    // The second confirmation clears the warning and deletes both assets in a single batch.
    engine.startDeletion(true);
    QVERIFY(!engine.showGooglePhotosDeleteWarning());
    QTRY_VERIFY(engine.phase() == AppPhase::Done);
    QCOMPARE(f.library.deletedBatches, (QList<QStringList>{{"DRIVE/L0/001", "GOOGLE/L0/001"}}));
}

void DeletionTest::requestDeleteOpensTheRightDialog() {
    ArchiveFixture f;
    f.addExported("DRIVE", 100, {.onDrive = true});
    OrvaneViewModel &engine = f.scannedEngine();
    // With the export unverified, requestDelete opens neither dialog.
    engine.setExportVerified(false);
    engine.requestDelete();
    QVERIFY(!engine.showDeleteConfirm() && !engine.showGooglePhotosDeleteWarning());

    engine.setExportVerified(true);
    engine.requestDelete();
    QVERIFY(engine.showDeleteConfirm());

    // Adds a Google-only asset straight to eligibleAssets, bypassing a scan. With it, the same
    // request opens the Google warning rather than the plain confirmation.
    f.googleDB.recordUploads({{"OTHER", 0}});
    f.library.addAsset("OTHER", MediaType::Image, "2001-01-01T00:00:00Z", 5, true);
    engine.eligibleAssets.append(f.library.assets.last().asset);
    // Resets the plain confirmation so the next request shows which dialog it opens.
    engine.setShowDeleteConfirm(false);
    engine.requestDelete();
    QVERIFY(engine.showGooglePhotosDeleteWarning());
    QCOMPARE(engine.googleOnlyCount(), 1);
    QCOMPARE(engine.hasSSDCount(), 1);
}

// With nothing verified, the run is cancelled. The export stays verified and the history entry
// keeps 0 deleted.
void DeletionTest::nothingVerifiedChangesNothing() {
    ArchiveFixture f;
    f.addExported("NONE", 100);
    OrvaneViewModel &engine = f.scannedEngine();
    ArchiveRun run;
    engine.setHistoryRuns({run});
    f.runDeletion(false);
    QCOMPARE(f.logTexts().last(), "✗ No verified files found — deletion cancelled.");
    QCOMPARE(engine.progressLabel(), "No verified files to delete");
    QCOMPARE(engine.phase(), AppPhase::Done);
    QVERIFY(engine.exportVerified());
    QVERIFY(!engine.exportedDestinationURL().isEmpty());
    QCOMPARE(engine.historyRuns().first().deleted, 0);
}

void DeletionTest::unmountedDriveVerifiesNothing() {
    ArchiveFixture f;
    f.addExported("DRIVE", 100, {.onDrive = true});
    OrvaneViewModel &engine = f.scannedEngine();
    // Removing the archive after the scan looks like an unmounted drive: the first orange line
    // names the folder and nothing is deleted.
    QDir(f.archive).removeRecursively();
    f.runDeletion(false);
    const QStringList orange = [&] {
        QStringList lines;
        for (const LogLine &line : engine.logLines())
            if (line.colour == LogColour::Orange)
                lines.append(line.text);
        return lines;
    }();
    QCOMPARE(
        orange.first(),
        QString("⚠ The archive folder %1 is not available — no file on it can be verified.").arg(f.archive));
    QVERIFY(f.library.deletedBatches.isEmpty());
}

void DeletionTest::historyAddsTheCountToTheNewestEntryOnly() {
    ArchiveFixture f;
    f.addExported("A", 100, {.onDrive = true});
    f.addExported("B", 100, {.onDrive = true});
    OrvaneViewModel &engine = f.scannedEngine();
    // History is ordered newest first; newer's 3 plus the 2 deleted now gives 5, while older stays
    // at 7.
    ArchiveRun older, newer;
    older.id = QUuid::createUuid();
    older.deleted = 7;
    newer.id = QUuid::createUuid();
    newer.deleted = 3; // an earlier deletion after the same export
    engine.setHistoryRuns({newer, older});
    f.runDeletion(false);
    QCOMPARE(engine.historyRuns().at(0).deleted, 5);
    QCOMPARE(engine.historyRuns().at(1).deleted, 7);
    // A fresh engine loads the saved history, proving the count of 5 was written out.
    QCOMPARE(f.makeEngine().historyRuns().at(0).deleted, 5); // saved

    // With no history, a deletion writes none.
    ArchiveFixture g;
    g.addExported("C", 100, {.onDrive = true});
    g.scannedEngine();
    g.runDeletion(false);
    QVERIFY(g.engine->historyRuns().isEmpty());
    QVERIFY(!Preferences().contains("ov.history"));
}

// Each row: one asset, what happens to its files after the export, and whether it may go.
void DeletionTest::everyOriginalIsProvenByItsContent_data() {
    QTest::addColumn<Archived>("how");
    QTest::addColumn<QString>("change"); // what happens on the drive after the export
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("named"); // the orange line that names the asset, if any

    // A is named "IMG_1.JPG" with its file recorded with a digest; pair adds a RAW, "IMG_1.CR2",
    // also on the drive.
    const Archived digests{.onDrive = true, .name = "IMG_1.JPG", .withDigests = true};
    const Archived pair{.onDrive = true, .name = "IMG_1.JPG", .withDigests = true, .raw = true};
    QTest::newRow("content as recorded") << digests << "" << true << "";
    QTest::newRow("same size, other bytes")
        << digests << "overwrite" << false
        << "⚠ IMG_1.JPG: IMG_1.JPG on the drive: its bytes differ from the copy that was recorded — not "
           "deleted.";
    QTest::newRow("truncated") << digests << "truncate" << false
                               << "⚠ IMG_1.JPG: the copy is missing or changed on the drive — not deleted.";
    // An old-style record with no per-file list is accepted on path and size alone.
    QTest::newRow("record without digest") << Archived{.onDrive = true} << "" << true << "";
    // In contrast, a record that lists files but has an empty digest is refused.
    QTest::newRow("digest missing from a new record")
        << digests << "forget digest" << false << "⚠ IMG_1.JPG: no content digest recorded — not deleted.";
    QTest::newRow("RAW and JPEG both archived") << pair << "" << true << "";
    QTest::newRow("RAW never archived")
        << Archived{.onDrive = true,
                    .name = "IMG_1.JPG",
                    .withDigests = true,
                    .raw = true,
                    .rawOnDrive = false}
        << "" << false << "⚠ IMG_1.JPG: RAW original not archived — not deleted.";
    QTest::newRow("RAW removed from the drive")
        << pair << "remove raw" << false
        << "⚠ IMG_1.JPG: the RAW original's copy is missing or changed on the drive — not deleted.";
    // Without digests and without the RAW on the drive, the record's file list is empty, so
    // nothing shows the RAW was archived.
    QTest::newRow("RAW pair recorded before digests")
        << Archived{.onDrive = true, .name = "IMG_1.JPG", .raw = true, .rawOnDrive = false} << "" << false
        << "⚠ IMG_1.JPG: RAW original not archived — not deleted.";
    QTest::newRow("Google keeps no RAW") << Archived{.onGoogle = true, .name = "IMG_1.JPG", .raw = true} << ""
                                         << false << "⚠ IMG_1.JPG: RAW original not archived — not deleted.";
    // The main copy is removed from the drive, yet A goes: presumably Google covers the main
    // original while the drive still holds the RAW.
    QTest::newRow("Google with the RAW on the drive")
        << Archived{.onDrive = true, .onGoogle = true, .name = "IMG_1.JPG", .withDigests = true, .raw = true}
        << "remove main" << true << "";
}

void DeletionTest::everyOriginalIsProvenByItsContent() {
    QFETCH(Archived, how);
    QFETCH(QString, change);
    QFETCH(bool, deleted);
    QFETCH(QString, named);
    ArchiveFixture f;
    f.addExported("A", 100, how);
    // This change must happen before scannedEngine, which is when the records are written to
    // ssdDB.
    if (change == "forget digest")
        f.driveEntries.first().files.first().sha256.clear();
    OrvaneViewModel &engine = f.scannedEngine();
    // With no name given the main original is "A.JPG".
    QFile main(f.archive + "/" + (how.name.isEmpty() ? QString("A.JPG") : how.name));
    // "overwrite" keeps the 100-byte size but changes the bytes; "truncate" cuts the file to 60
    // bytes.
    if (change == "overwrite") {
        main.open(QIODevice::WriteOnly);
        main.write(QByteArray(100, '#'));
        main.close();
    } else if (change == "truncate") {
        main.resize(60);
    } else if (change == "remove raw") {
        QFile::remove(f.archive + "/IMG_1.CR2");
    } else if (change == "remove main") {
        main.remove();
    }

    // Each row holds a single asset, so deleted and notVerified are always 1 and 0 in some order.
    const DeletionOutcome outcome = f.runDeletion(true);
    QCOMPARE(f.library.deletedBatches.size(), deleted ? 1 : 0);
    QCOMPARE(outcome.deleted, deleted ? 1 : 0);
    QCOMPARE(outcome.notVerified, deleted ? 0 : 1);
    const QStringList orange = f.linesIn(LogColour::Orange);
    if (!named.isEmpty())
        QCOMPARE(orange.count(named), 1);
    if (deleted)
        QVERIFY(!engine.exportVerified());
}

void DeletionTest::quickCheckTrustsSizes() {
    ArchiveFixture f;
    // The "size" check makes verification compare only sizes, so A's rewritten bytes still pass.
    Config::setOverride("ov.deletionCheck", "size");
    f.addExported("A", 100, {.onDrive = true, .withDigests = true});
    f.addExported("B", 100, {.onDrive = true});
    f.scannedEngine();
    QFile changed(f.archive + "/A.JPG");
    changed.open(QIODevice::WriteOnly);
    changed.write(QByteArray(100, '#'));
    changed.close();
    f.runDeletion(false);
    // Cleared before the checks, so a failing check cannot leave the override set for later tests.
    Config::clearOverrides();
    QVERIFY(f.logTexts().contains(
        "⚙ Verification: 2 on SSD, 0 Google Photos only, 0 not verified (2 on SSD by size only)"));
    QCOMPARE(f.library.deletedBatches.size(), 1);
}

void DeletionTest::archiveInsideTheLibraryIsRefused_data() {
    QTest::addColumn<QString>("archive"); // relative to the fixture's folder
    QTest::addColumn<bool>("throughLink");
    // Each row places the archive in or under the library bundle; the last reaches it only through
    // a symbolic link.
    QTest::newRow("the library itself") << "Library.photoslibrary" << false;
    QTest::newRow("nested") << "Library.photoslibrary/originals/Archive" << false;
    QTest::newRow("through a link") << "Library.photoslibrary/Archive" << true;
}

void DeletionTest::archiveInsideTheLibraryIsRefused() {
    QFETCH(QString, archive);
    QFETCH(bool, throughLink);
    ArchiveFixture f;
    f.library.bundle = f.dir.filePath("Library.photoslibrary");
    QDir().mkpath(f.dir.filePath(archive));
    f.archive = f.dir.filePath(archive);
    // The archive path "Elsewhere" is a link into the bundle, so the refusal must look through
    // links to the real location.
    if (throughLink) {
        f.archive = f.dir.filePath("Elsewhere");
        QVERIFY(QFile::link(f.dir.filePath(archive), f.archive));
    }
    f.addExported("A", 100, {.onDrive = true, .withDigests = true});
    OrvaneViewModel &engine = f.scannedEngine();
    const DeletionOutcome outcome = f.runDeletion(false);
    QVERIFY(outcome.refused);
    QVERIFY(f.library.deletedBatches.isEmpty());
    // Exactly one red line, naming the folder as the test addressed it.
    QCOMPARE(f.linesIn(LogColour::Red),
             QStringList{
                 QString("✗ The archive folder %1 lies inside the Photos library — nothing on it can prove "
                         "a copy. Nothing was deleted.")
                     .arg(f.archive)});

    // An export there is refused before it starts.
    engine.setDestinationURL(QUrl::fromLocalFile(f.archive));
    engine.startExport();
    QCOMPARE(engine.phase(), AppPhase::Done); // as the deletion left it: the export never ran
    QVERIFY(engine.historyRuns().isEmpty());
    QCOMPARE(f.linesIn(LogColour::Red).last(),
             QString("✗ The destination %1 lies inside the Photos library — choose a folder outside it.")
                 .arg(f.archive));
}

void DeletionTest::stopDuringVerificationDeletesNothing() {
    ArchiveFixture f;
    for (const char *uuid : {"A", "B", "C"})
        f.addExported(uuid, 1000, {.onDrive = true, .withDigests = true});
    OrvaneViewModel &engine = f.scannedEngine();
    QCoro::Task<DeletionOutcome> run = engine.startDeletion(false);
    // Cancelling right after the start stops verification, so nothing is deleted. The flag is
    // reset afterwards and the export stays verified.
    engine.cancel(); // while the first file is read back
    const DeletionOutcome outcome = QCoro::waitFor(std::move(run));
    QVERIFY(outcome.stopped);
    QVERIFY(f.library.deletedBatches.isEmpty());
    QCOMPARE(engine.phase(), AppPhase::Done);
    QVERIFY(engine.exportVerified()); // the user may try again
    QVERIFY(!engine.isCancelled());
    QCOMPARE(f.logTexts().last(), "Verification stopped — nothing was deleted.");
}

void DeletionTest::verificationShowsItsProgress() {
    ArchiveFixture f;
    for (const char *uuid : {"A", "B", "C"})
        f.addExported(uuid, 1000, {.onDrive = true, .withDigests = true});
    OrvaneViewModel &engine = f.scannedEngine();
    QStringList labels;
    connect(&engine, &OrvaneViewModel::progressLabelChanged, this,
            [&] { labels.append(engine.progressLabel()); });
    f.runDeletion(false);
    // Three 1000-byte files total 3000 bytes, which shows as 0.00 GB. On failure, every label is
    // printed.
    QVERIFY2(labels.contains("Verifying 3 of 3 files (0.00 of 0.00 GB)…"), qPrintable(labels.join('|')));
    QCOMPARE(engine.progressLabel(), "Done — iCloud storage freed");
}

// 1100 assets make batches of 500, 500 and 100. The second batch fails, so history is saved only
// after the first and third: first at 500, then at 600.
void DeletionTest::historyCountsEachCommittedBatch() {
    ArchiveFixture f;
    for (int i = 0; i < 1100; ++i)
        f.addExported(QString::number(i), 10, {.onDrive = true});
    OrvaneViewModel &engine = f.scannedEngine();
    engine.setHistoryRuns({ArchiveRun{}});
    QList<qint64> saved;
    connect(&engine, &OrvaneViewModel::historyRunsChanged, this,
            [&] { saved.append(engine.historyRuns().first().deleted); });
    f.library.deletionOutcomes = {Status{}, Status{Error("gone")}, Status{}};
    const DeletionOutcome outcome = f.runDeletion(false);
    QCOMPARE(saved, (QList<qint64>{500, 600}));
    QCOMPARE(outcome.deleted, 600);
    QCOMPARE(outcome.failedBatches, 1);
}

// Each row: one change to A's record or files after the export, and the line that keeps A
// (none: A goes).
void DeletionTest::proofIsTiedToTheLibraryAndTheAsset_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    const QString outside = "⚠ IMG_1.JPG: the recorded copy lies outside the archive — not deleted.";
    QTest::newRow("as exported") << ""
                                 << "";
    QTest::newRow("older record, no library") << "no library"
                                              << "";
    QTest::newRow("record of another library")
        << "other library"
        << "⚠ IMG_1.JPG: the record was made from another Photos library — not deleted.";
    QTest::newRow("another asset's copy of the same size")
        << "other copy"
        << "⚠ IMG_1.JPG: the recorded copy is named after another original — not deleted.";
    QTest::newRow("relative path") << "relative" << outside;
    QTest::newRow("absolute path outside the archive") << "outside" << outside;
    QTest::newRow("library's original changed, same size")
        << "library changed"
        << "⚠ IMG_1.JPG: A.jpeg in the library: its bytes differ from the copy that was recorded — not "
           "deleted.";
}

void DeletionTest::proofIsTiedToTheLibraryAndTheAsset() {
    QFETCH(QString, change);
    QFETCH(QString, named);
    ArchiveFixture f;
    // Set before addExported, since each drive record copies the library identity when it is made.
    f.library.identity = "THIS-LIBRARY";
    f.addExported("A", 100, {.onDrive = true, .name = "IMG_1.JPG", .withDigests = true});
    f.addExported("B", 100, {.onDrive = true, .name = "IMG_2.JPG", .withDigests = true});
    // A's original on this machine, with the bytes that were archived.
    const QString original = f.dir.filePath("A.jpeg");
    // A's library original gets the archived bytes, so the library's copy can be compared with the
    // recorded content.
    QVERIFY(QFile::copy(f.archive + "/IMG_1.JPG", original));
    f.library.assets[0].resources[0].localPath = original;

    SSDExportDB::Entry &a = f.driveEntries[0];
    // Moves both the record's main path and its first file's path, so neither still points into
    // the archive.
    const auto pointAt = [&a](const QString &path) {
        a.path = path;
        a.files.first().path = path;
    };
    // An empty library identity, as older records had, is still accepted.
    if (change == "no library") {
        a.library.clear();
    } else if (change == "other library") {
        a.library = "OTHER-LIBRARY";
    } else if (change == "other copy") {
        // A takes over B's file list: a copy of the same size, but recorded under B's original
        // name.
        a.files = f.driveEntries[1].files;
        a.path = a.files.first().path;
    } else if (change == "relative") {
        pointAt("IMG_1.JPG");
        // Even with the working folder set so that the relative path would resolve, A is refused.
        QDir::setCurrent(f.archive); // where a relative path would find the copy
    } else if (change == "outside") {
        QDir().mkpath(f.dir.filePath("Elsewhere"));
        QVERIFY(QFile::rename(f.archive + "/IMG_1.JPG", f.dir.filePath("Elsewhere/IMG_1.JPG")));
        pointAt(f.dir.filePath("Elsewhere/IMG_1.JPG"));
    } else if (change == "library changed") {
        QFile file(original);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, '#'));
    }
    f.scannedEngine();
    f.runDeletion(false);
    // Restored after the run so later tests do not resolve paths from the archive folder.
    QDir::setCurrent(QDir::tempPath());

    // value(0) gives an empty list when nothing was deleted; B goes in every row.
    const QStringList deleted = f.library.deletedBatches.value(0);
    QVERIFY(deleted.contains("B/L0/001"));
    QCOMPARE(deleted.contains("A/L0/001"), named.isEmpty());
    if (!named.isEmpty())
        QCOMPARE(f.linesIn(LogColour::Orange).count(named), 1);
}

// The program killed while its second batch of 500 is deleted: the history counts what the
// library no longer holds once it starts again, whether the kill came before or after the
// batch went.
void DeletionTest::killedDeletionIsCountedAtTheNextStart_data() {
    QTest::addColumn<bool>("afterDeleting");
    QTest::addColumn<qint64>("counted");
    // If the second batch went before the kill, 1000 assets are gone; otherwise only the first 500
    // are.
    QTest::newRow("after the batch went") << true << 1000LL;
    QTest::newRow("before it went") << false << 500LL;
}

void DeletionTest::killedDeletionIsCountedAtTheNextStart() {
    QFETCH(bool, afterDeleting);
    QFETCH(qint64, counted);
    ArchiveFixture f;
    // The library is given a bundle path before the engine is made.
    f.library.bundle = f.dir.filePath("Library.photoslibrary");
    for (int i = 0; i < 1100; ++i)
        f.addExported(QString::number(i), 10, {.onDrive = true});
    OrvaneViewModel &engine = f.scannedEngine();
    ArchiveRun run;
    run.id = QUuid::createUuid();
    engine.setHistoryRuns({run});
    // Saved now so the engine started after the kill finds this entry.
    engine.saveHistory();
    // Stalls at the second deletion, either after or before its batch has gone.
    f.library.hangAtDeletion = FakePhotoLibrary::Hang{1, afterDeleting};
    engine.startDeletion(false);
    // The first batch is counted and saved before the stall. The short wait lets the stalled call
    // record its batch when it does so.
    QTRY_COMPARE(engine.historyRuns().first().deleted, 500);
    QTest::qWait(50);
    QCOMPARE(f.library.deletedBatches.size(), afterDeleting ? 2 : 1);

    // Killed there; the next start finds the library as the kill left it.
    OrvaneViewModel &next = f.makeEngine();
    QTRY_COMPARE(next.historyRuns().first().deleted, counted);
    // A third start finds the same count, so the missing assets are counted once and kept.
    QCOMPARE(f.makeEngine().historyRuns().first().deleted, counted); // counted once, and kept
}

ORVANE_TEST_MAIN(DeletionTest)
#include "DeletionTest.moc"
