#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFile>

namespace {

// An export folder with real files for the drive records to point at.
struct ArchiveFixture : EngineFixture {
    QString archive = dir.filePath("Archive");
    QList<SSDExportDB::Entry> driveEntries;
    QList<GooglePhotosUploadDB::Entry> googleEntries;

    ArchiveFixture() { QDir().mkpath(archive); }

    // A library asset, scanned as eligible, optionally exported to the drive and/or Google.
    void addExported(const QString &uuid, qint64 size, bool onDrive, bool onGoogle,
                     const QString &name = {}) {
        library.addAsset(uuid, MediaType::Image, "2001-01-01T00:00:00Z", size, true, name);
        if (onDrive) {
            const QString path = archive + "/" + uuid + ".JPG";
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.resize(size);
            driveEntries.append({uuid, size, path});
        }
        if (onGoogle)
            googleEntries.append({uuid, size});
    }

    OrvaneViewModel &scannedEngine() {
        ssdDB.recordExports(driveEntries);
        googleDB.recordUploads(googleEntries);
        OrvaneViewModel &engine = makeEngine();
        engine.setDestinationFolder(archive);
        engine.setProtectAllAlbums(false);
        scan();
        engine.exportedDestinationURL = QUrl::fromLocalFile(archive);
        engine.setExportVerified(true);
        return engine;
    }

    void runDeletion(bool includeGoogleOnly) {
        QCoro::waitFor(engine->runDeletion(includeGoogleOnly, engine->currentScanSettings()));
    }
};

} // namespace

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
};

void DeletionTest::deletesVerifiedAssetsInBatches() {
    ArchiveFixture f;
    for (int i = 0; i < 1234; ++i)
        f.addExported(QString::number(i), 10, true, false);
    OrvaneViewModel &engine = f.scannedEngine();
    QStringList labels;
    connect(&engine, &OrvaneViewModel::progressLabelChanged, this,
            [&] { labels.append(engine.progressLabel()); });
    f.runDeletion(false);

    QCOMPARE(f.library.deletedBatches.size(), 3);
    QCOMPARE(f.library.deletedBatches.at(2).size(), 234);
    QCOMPARE(labels.mid(0, 3),
             (QStringList{"Deleted 500 of 1234…", "Deleted 1000 of 1234…", "Deleted 1234 of 1234…"}));
    QCOMPARE(engine.progressLabel(), "Done — iCloud storage freed");
    QCOMPARE(engine.phase(), AppPhase::Done);
    QVERIFY(!engine.exportVerified());
    QVERIFY(engine.exportedDestinationURL.isEmpty());
    QVERIFY(!Preferences().contains("ov.exportedDestinationPath"));
    QCOMPARE(f.logTexts().last(), "✓ Deleted 1234 items. iCloud storage will update shortly.");
}

void DeletionTest::failedBatchIsSkipped() {
    ArchiveFixture f;
    for (int i = 0; i < 1500; ++i)
        f.addExported(QString::number(i), 10, true, false);
    OrvaneViewModel &engine = f.scannedEngine();
    f.library.deletionOutcomes = {Status{}, Status{Error("The operation couldn’t be completed.")}, Status{}};
    f.runDeletion(false);
    QVERIFY(f.logTexts().contains("Error deleting batch: The operation couldn’t be completed."));
    QCOMPARE(f.logTexts().last(), "✓ Deleted 1000 items. iCloud storage will update shortly.");
    QCOMPARE(f.library.assets.size(), 500);
    QCOMPARE(engine.phase(), AppPhase::Done);
}

void DeletionTest::verificationRules() {
    ArchiveFixture f;
    f.addExported("DRIVE", 100, true, false);
    f.addExported("BOTH", 100, true, true);
    f.addExported("GOOGLE", 100, false, true);
    f.addExported("NONE", 100, false, false);
    f.addExported("ERRORED", 100, true, false, "BROKEN.JPG");
    f.addExported("RESIZED", 100, true, false);
    f.addExported("GONEFROMDRIVE", 100, true, false);
    f.addExported("NOPATH", 100, false, false);
    OrvaneViewModel &engine = f.scannedEngine();
    f.ssdDB.recordExports(
        {{"RESIZED", 99, f.archive + "/RESIZED.JPG"}});  // record size differs from the original
    f.ssdDB.recordExports({{"NOPATH", 100, QString()}}); // a record alone proves nothing
    QFile::remove(f.archive + "/GONEFROMDRIVE.JPG");
    engine.erroredFilenames = {"BROKEN.JPG"};

    f.runDeletion(true);
    QVERIFY(f.logTexts().contains("⚙ Verification: 2 on SSD, 1 Google Photos only, 4 not verified"));
    QVERIFY(f.logTexts().contains("⚠ 1 errored file(s) will NOT be deleted — re-export first."));
    QVERIFY(f.logTexts().contains("⚠ 4 asset(s) not found in any export record — skipping."));
    QCOMPARE(f.library.deletedBatches,
             (QList<QStringList>{{"DRIVE/L0/001", "BOTH/L0/001", "GOOGLE/L0/001"}}));
}

void DeletionTest::googleOnlyNeedsSecondConfirmation() {
    ArchiveFixture f;
    f.addExported("DRIVE", 100, true, false);
    f.addExported("GOOGLE", 100, false, true);
    OrvaneViewModel &engine = f.scannedEngine();
    engine.startDeletion(false);
    QTRY_VERIFY(engine.phase() == AppPhase::Ready);
    QVERIFY(engine.showGooglePhotosDeleteWarning());
    QCOMPARE(engine.googleOnlyCount(), 1);
    QCOMPARE(engine.hasSSDCount(), 1);
    QVERIFY(f.library.deletedBatches.isEmpty());

    engine.startDeletion(true);
    QVERIFY(!engine.showGooglePhotosDeleteWarning());
    QTRY_VERIFY(engine.phase() == AppPhase::Done);
    QCOMPARE(f.library.deletedBatches, (QList<QStringList>{{"DRIVE/L0/001", "GOOGLE/L0/001"}}));
}

void DeletionTest::requestDeleteOpensTheRightDialog() {
    ArchiveFixture f;
    f.addExported("DRIVE", 100, true, false);
    OrvaneViewModel &engine = f.scannedEngine();
    engine.setExportVerified(false);
    engine.requestDelete();
    QVERIFY(!engine.showDeleteConfirm() && !engine.showGooglePhotosDeleteWarning());

    engine.setExportVerified(true);
    engine.requestDelete();
    QVERIFY(engine.showDeleteConfirm());

    f.googleDB.recordUploads({{"OTHER", 0}});
    f.library.addAsset("OTHER", MediaType::Image, "2001-01-01T00:00:00Z", 5, true);
    engine.eligibleAssets.append(f.library.assets.last().asset);
    engine.setShowDeleteConfirm(false);
    engine.requestDelete();
    QVERIFY(engine.showGooglePhotosDeleteWarning());
    QCOMPARE(engine.googleOnlyCount(), 1);
    QCOMPARE(engine.hasSSDCount(), 1);
}

void DeletionTest::nothingVerifiedChangesNothing() {
    ArchiveFixture f;
    f.addExported("NONE", 100, false, false);
    OrvaneViewModel &engine = f.scannedEngine();
    ArchiveRun run;
    engine.setHistoryRuns({run});
    f.runDeletion(false);
    QCOMPARE(f.logTexts().last(), "✗ No verified files found — deletion cancelled.");
    QCOMPARE(engine.progressLabel(), "No verified files to delete");
    QCOMPARE(engine.phase(), AppPhase::Done);
    QVERIFY(engine.exportVerified());
    QVERIFY(!engine.exportedDestinationURL.isEmpty());
    QCOMPARE(engine.historyRuns().first().deleted, 0);
}

void DeletionTest::unmountedDriveVerifiesNothing() {
    ArchiveFixture f;
    f.addExported("DRIVE", 100, true, false);
    OrvaneViewModel &engine = f.scannedEngine();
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
    f.addExported("A", 100, true, false);
    f.addExported("B", 100, true, false);
    OrvaneViewModel &engine = f.scannedEngine();
    ArchiveRun older, newer;
    older.id = QUuid::createUuid();
    older.deleted = 7;
    newer.id = QUuid::createUuid();
    newer.deleted = 3; // an earlier deletion after the same export
    engine.setHistoryRuns({newer, older});
    f.runDeletion(false);
    QCOMPARE(engine.historyRuns().at(0).deleted, 5);
    QCOMPARE(engine.historyRuns().at(1).deleted, 7);
    QCOMPARE(f.makeEngine().historyRuns().at(0).deleted, 5); // saved

    // With no history, a deletion writes none.
    ArchiveFixture g;
    g.addExported("C", 100, true, false);
    g.scannedEngine();
    g.runDeletion(false);
    QVERIFY(g.engine->historyRuns().isEmpty());
    QVERIFY(!Preferences().contains("ov.history"));
}

ORVANE_TEST_MAIN(DeletionTest)
#include "DeletionTest.moc"
