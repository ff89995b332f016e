/*
 * Drives whole export runs of the engine against a scripted fake export tool and a fake photo
 * library, then checks the log lines, counters, tool invocations and history entries each run
 * leaves. ExportFixture builds on EngineFixture: it points the tool path at the fake script and
 * sends the fake's invocation log to a file. Its readyEngine() scans, sets the destination and
 * replaces the engine's free-space probe with the fixture's scripted lists. Tests then either
 * block on exportAndWait(), or start the export, wait with QTRY for a phase and call cancel().
 * Environment variables set with qputenv steer the fake tool, so the fixture clears them when it
 * is constructed.
 */
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "platform/Config.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace {

// 2^30 bytes. Two assets of 2 * GB are logged as 4.0 GB, so asset sizes and the free-space figures
// share this unit.
constexpr qint64 GB = 1073741824;

// An engine whose export tool is the scripted fake and whose disks report what the
// test says: `destFree` and `macFree` are read in turn, the last value repeating.
struct ExportFixture : EngineFixture {
    // Destination folder inside the fixture's directory. The free-space probe tells it apart from
    // the Mac volume by comparing paths with this string.
    QString dest = dir.filePath("Archive");
    QList<double> destFree{500};
    QList<double> macFree{500};
    // Holds one line per tool run, listing the asset ids that run was given; toolRuns() reads it
    // back.
    QString toolLog = dir.filePath("tool.log");

    ExportFixture() {
        QDir().mkpath(dest);
        // Makes the engine run the fake tool script from the source tree.
        Config::setOverride("ov.osxphotosPath",
                            QStringLiteral(ORVANE_SOURCE_DIR) + "/tests/support/tools/fake-osxphotos.sh");
        qputenv("FAKE_TOOL_LOG", toolLog.toUtf8());
        // qputenv changes the whole test process, so a value set by an earlier test would
        // otherwise reach this fake. Clearing the variables gives every fixture the fake's default
        // behaviour.
        for (const char *name : {"FAKE_TOOL_SLEEP", "FAKE_TOOL_MISSING", "FAKE_TOOL_EXIT"})
            qunsetenv(name);
    }

    // Each asset gets the prefix plus its index as id and the file name id.JPG, so addAssets("C",
    // 2, ...) adds C0 and C1, named C0.JPG and C1.JPG. When local is false the assets are
    // cloud-only and the run must download them.
    void addAssets(const QString &prefix, int count, qint64 size, bool local) {
        for (int i = 0; i < count; ++i)
            library.addAsset(prefix + QString::number(i), MediaType::Image, "2001-01-01T00:00:00Z", size,
                             local, prefix + QString::number(i) + ".JPG");
    }

    // Turns album protection off before scanning, then sets the destination and tuning on the
    // scanned engine. The tiny settle and download timings keep runs short.
    OrvaneViewModel &readyEngine() {
        OrvaneViewModel &engine = makeEngine();
        engine.setProtectAllAlbums(false);
        scan();
        engine.setDestinationURL(QUrl::fromLocalFile(dest));
        engine.exportTuning.settleWait = 1ms;
        engine.exportTuning.download = DownloadTiming{300ms, 1ms};
        // Captures the fixture, so tests can still change the lists after this call. Any path
        // other than dest is treated as the Mac volume.
        engine.exportTuning.freeSpace = [this](const QString &path) {
            QList<double> &values = path == dest ? destFree : macFree;
            // With {500, 500, 3.0} the probe reads 500, then 500, then 3.0 on every later call; a
            // list's last value is never removed.
            return values.size() > 1 ? values.takeFirst() : values.first();
        };
        return engine;
    }

    // QCoro::waitFor runs an event loop until the run's outcome is ready.
    ExportOutcome exportAndWait() { return QCoro::waitFor(engine->startExport()); }

    QStringList toolRuns() const {
        QFile file(toolLog);
        if (!file.open(QIODevice::ReadOnly))
            return {}; // the tool never ran
        // Each non-empty line is one invocation, such as "C0 C1".
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Filters the engine's log texts by prefix, so a group such as the Chunk lines can be compared
    // whole and in order.
    QStringList linesStartingWith(const QString &prefix) const {
        QStringList lines;
        for (const QString &line : logTexts())
            if (line.startsWith(prefix))
                lines.append(line);
        return lines;
    }
};

} // namespace

class ExportRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localOnlyPipeline();
    void outcomeSaysWhatWasArchived_data();
    void outcomeSaysWhatWasArchived();
    void cloudAssetsComeInChunks();
    void everythingFitsOneChunk();
    void destinationTooSmallAtStart();
    void destinationFillsUp();
    void destinationDisappearsMidRun();
    void macBelowItsReserve();
    void unavailableOriginalsAreSummarised();
    void failedDownloadNamesTheAsset_data();
    void failedDownloadNamesTheAsset();
    void stopBeforeTheChunkExport_data();
    void stopBeforeTheChunkExport();
    void stopDuringExport();
    void stoppedGoogleRunRemovesItsCopies();
    void googleRunSpeaksOfGooglePhotos();
    void secondRunReportsFilesWrittenNotSkipped();
    void historyRecordsTheRulesTheRunApplied();
};

// With only local assets there is no cloud pass, so no 💾 space line is logged. All ten assets land
// in the SSD database and in a history entry named after the destination folder.
void ExportRunTest::localOnlyPipeline() {
    ExportFixture f;
    f.addAssets("L", 10, 100, true);
    OrvaneViewModel &engine = f.readyEngine();
    f.exportAndWait();

    QVERIFY(f.logTexts().contains("Pipeline: 10 local, 0 iCloud-only"));
    QVERIFY(f.linesStartingWith("💾").isEmpty());
    QCOMPARE(engine.progress(), 1.0);
    QCOMPARE(engine.exportedCount(), 10);
    QVERIFY(engine.exportVerified());
    QCOMPARE(f.ssdDB.records().size(), 10);
    QCOMPARE(f.logTexts().last(),
             "✓ Done — Exported: 10  Already on SSD: 0  Downloaded from iCloud: 0  Errors: 0");
    const ArchiveRun run = engine.historyRuns().first();
    QCOMPARE(run.exported, 10);
    QCOMPARE(run.destination, "Archive");
    QCOMPARE(run.exportDestination, ExportDestination::LocalFolder);
    QCOMPARE(run.ageLabel, "2 years");
    QCOMPARE(engine.exportedDestinationURL().toLocalFile(), f.dest);
}

// Three ways a local run can end: all archived, FAKE_TOOL_MISSING naming L1, and the tool exiting
// with code 1. Each row fixes the counts, the summary text and its colour.
void ExportRunTest::outcomeSaysWhatWasArchived_data() {
    QTest::addColumn<QByteArray>("missing");  // FAKE_TOOL_MISSING
    QTest::addColumn<QByteArray>("exitCode"); // FAKE_TOOL_EXIT
    QTest::addColumn<qint64>("exported");
    QTest::addColumn<qint64>("notArchived");
    QTest::addColumn<qint64>("errors");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<LogColour>("colour");
    QTest::newRow("everything archived")
        << QByteArray() << QByteArray() << 3LL << 0LL << 0LL
        << "✓ Done — Exported: 3  Already on SSD: 0  Downloaded from iCloud: 0  Errors: 0"
        << LogColour::Green;
    QTest::newRow("an original missing")
        << QByteArray("L1") << QByteArray() << 2LL << 1LL << 1LL
        << "✓ Done — Exported: 2  Already on SSD: 0  Downloaded from iCloud: 0  Errors: 1"
        << LogColour::Orange;
    // When the tool fails, nothing is archived and all three assets count as not archived, but the
    // failure is a single error and the summary turns red.
    QTest::newRow("the tool fails") << QByteArray() << QByteArray("1") << 0LL << 3LL << 1LL
                                    << "✗ Nothing exported — Downloaded from iCloud: 0  Errors: 1"
                                    << LogColour::Red;
}

void ExportRunTest::outcomeSaysWhatWasArchived() {
    QFETCH(QByteArray, missing);
    QFETCH(QByteArray, exitCode);
    QFETCH(qint64, exported);
    QFETCH(qint64, notArchived);
    QFETCH(qint64, errors);
    QFETCH(QString, summary);
    QFETCH(LogColour, colour);
    ExportFixture f;
    qputenv("FAKE_TOOL_MISSING", missing);
    qputenv("FAKE_TOOL_EXIT", exitCode);
    f.addAssets("L", 3, 100, true);
    OrvaneViewModel &engine = f.readyEngine();
    const ExportOutcome outcome = f.exportAndWait();
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.exported, exported);
    QCOMPARE(outcome.notArchived, notArchived);
    QCOMPARE(outcome.errors, errors);
    // complete() must hold exactly when nothing was left unarchived.
    QCOMPARE(outcome.complete(), notArchived == 0);
    // The history says the same.
    QCOMPARE(engine.historyRuns().first().errors, errors);
    // The summary reads as a success only when something was archived.
    const qsizetype line = f.logTexts().indexOf(summary);
    QVERIFY2(line >= 0, qPrintable(f.logTexts().join('\n')));
    // logLines() and logTexts() share indices, so the summary's index also finds its colour.
    QCOMPARE(engine.logLines().at(line).colour, colour);
}

// Five 2 GB cloud assets come out as chunks of 2, 2 and 1. The tool runs once per chunk, each
// asset is requested once, and the chunk label is empty again at the end.
void ExportRunTest::cloudAssetsComeInChunks() {
    ExportFixture f;
    f.addAssets("C", 5, 2 * GB, false);
    // The 12.5 GB cases below give a 2.5 GB budget, so 15 GB gives 5 GB: two 2 GB assets fit (4
    // GB), and a third would need 6 GB.
    f.macFree = {15.0};
    OrvaneViewModel &engine = f.readyEngine();
    f.exportAndWait();

    QVERIFY(f.logTexts().contains("💾 Space — dest: 500.0 GB free, Mac: 15.0 GB free"));
    QVERIFY(f.logTexts().contains(
        "⚠ Mac storage limited (15.0 GB). Chunks will be small — this may take longer."));
    QCOMPARE(f.linesStartingWith("Chunk "),
             (QStringList{"Chunk 1: 2 assets (4.0 GB) — dest: 500.0 GB, Mac: 15.0 GB",
                          "Chunk done: 2 new, 0 skipped, 0 errors",
                          "Chunk 2: 2 assets (4.0 GB) — dest: 500.0 GB, Mac: 15.0 GB",
                          "Chunk done: 2 new, 0 skipped, 0 errors",
                          "Chunk 3: 1 assets (2.0 GB) — dest: 500.0 GB, Mac: 15.0 GB",
                          "Chunk done: 1 new, 0 skipped, 0 errors"}));
    QCOMPARE(f.toolRuns(), (QStringList{"C0 C1", "C2 C3", "C4"}));
    QCOMPARE(engine.downloadedFromCloud(), 5);
    QCOMPARE(f.library.requests.size(), 5);
    QCOMPARE(engine.progress(), 1.0);
    QCOMPARE(engine.chunkLabel(), QString());
}

// Small cloud assets that all fit one budget get a single iCloud batch line instead of numbered
// chunks. The local asset is exported in its own tool run first.
void ExportRunTest::everythingFitsOneChunk() {
    ExportFixture f;
    f.addAssets("L", 1, 100, true);
    f.addAssets("C", 3, 100, false);
    OrvaneViewModel &engine = f.readyEngine();
    // Records each label as it changes, so a label shown only mid-run can still be checked
    // afterwards.
    QStringList batchLabels;
    connect(&engine, &OrvaneViewModel::batchLabelChanged, this,
            [&] { batchLabels.append(engine.batchLabel()); });
    f.exportAndWait();
    QCOMPARE(f.linesStartingWith("iCloud batch"),
             (QStringList{"iCloud batch: 3 assets (0.0 GB) — dest: 500.0 GB, Mac: 500.0 GB"}));
    QVERIFY(batchLabels.contains("Exporting iCloud assets…"));
    QCOMPARE(f.toolRuns(), (QStringList{"L0", "C0 C1 C2"}));
    QCOMPARE(engine.exportedCount(), 4);
}

// 2.9 GB is below the 3 GB the message names, so the cloud pass stops before any download. The two
// local assets stay archived, the history entry is marked stopped, and the library gets no
// requests.
void ExportRunTest::destinationTooSmallAtStart() {
    ExportFixture f;
    f.addAssets("L", 2, 100, true);
    f.addAssets("C", 2, 100, false);
    f.destFree = {2.9};
    OrvaneViewModel &engine = f.readyEngine();
    f.exportAndWait();
    QVERIFY(f.logTexts().contains("✗ Not enough space on destination — 2.9 GB free, need more than 3 GB."));
    // The last line names what was and was not archived.
    QCOMPARE(f.logTexts().last(),
             "⚠ 2 of 4 eligible asset(s) archived, 2 not archived — they stay in the library.");
    QCOMPARE(engine.progressLabel(), "Export stopped — destination full");
    QCOMPARE(engine.exportedCount(), 2); // the local pass counted
    // What it archived is in the history, marked as a run that ended early.
    QCOMPARE(engine.historyRuns().size(), 1);
    QCOMPARE(engine.historyRuns().first().exported, 2);
    QVERIFY(engine.historyRuns().first().stopped);
    QVERIFY(f.library.requests.isEmpty());
}

// An unplugged drive is said to be missing, not full, and what stays is counted.
void ExportRunTest::destinationDisappearsMidRun() {
    ExportFixture f;
    f.addAssets("C", 4, 1 * GB, false);
    f.macFree = {12.5}; // budget 2.5 GB: two assets a chunk
    OrvaneViewModel &engine = f.readyEngine();
    // Counts only destination probes. The folder is removed on the third probe, which comes after
    // one chunk, as the single tool run C0 C1 shows.
    int asked = 0;
    engine.exportTuning.freeSpace = [&f, &asked](const QString &path) {
        if (path != f.dest)
            return 12.5;
        // Unplugged after the first chunk: no folder, no space.
        if (++asked == 3)
            QDir(f.dest).removeRecursively();
        return QFileInfo(f.dest).isDir() ? 500.0 : 0.0;
    };
    f.exportAndWait();
    QVERIFY2(f.logTexts().contains(
                 QStringLiteral("✗ The destination %1 is missing — is its drive unplugged or unmounted?")
                     .arg(f.dest)),
             qPrintable(f.logTexts().join('\n')));
    // A missing folder must be reported as missing, not as a full destination, even though its
    // probe returns 0.
    QVERIFY(f.linesStartingWith("✗ Destination full").isEmpty());
    QCOMPARE(f.logTexts().last(),
             "⚠ 2 of 4 eligible asset(s) archived, 2 not archived — they stay in the library.");
    QCOMPARE(f.toolRuns(), (QStringList{"C0 C1"}));
}

// The third destination reading, 3.0 GB, counts as full, so the second chunk never runs. The Done
// summary for the two archived assets comes just before the closing not-archived line.
void ExportRunTest::destinationFillsUp() {
    ExportFixture f;
    f.addAssets("C", 4, 1 * GB, false);
    f.macFree = {12.5};           // budget 2.5 GB: two assets a chunk
    f.destFree = {500, 500, 3.0}; // start, first chunk, then full
    OrvaneViewModel &engine = f.readyEngine();
    f.exportAndWait();
    QVERIFY(f.logTexts().contains("✗ Destination full (3.0 GB). Stopping — 2 assets not exported."));
    QVERIFY(f.logTexts().at(f.logTexts().size() - 2).startsWith("✓ Done — Exported: 2"));
    QCOMPARE(f.logTexts().last(),
             "⚠ 2 of 4 eligible asset(s) archived, 2 not archived — they stay in the library.");
    QCOMPARE(engine.historyRuns().size(), 1);
    QCOMPARE(f.toolRuns(), (QStringList{"C0 C1"}));
}

// With 10.0 GB free, no cloud asset fits the chunk budget even at 100 bytes, so the tool never
// runs, yet a history entry is still written.
void ExportRunTest::macBelowItsReserve() {
    ExportFixture f;
    f.addAssets("C", 3, 100, false);
    f.macFree = {10.0};
    OrvaneViewModel &engine = f.readyEngine();
    f.exportAndWait();
    QVERIFY(f.logTexts().contains("⚠ Mac storage very low (10.0 GB). iCloud downloads may fail."));
    QVERIFY(f.logTexts().contains("⚠ Could not fit any assets in next chunk — skipping remaining 3"));
    QVERIFY(f.toolRuns().isEmpty());
    QCOMPARE(engine.historyRuns().size(), 1);
}

void ExportRunTest::unavailableOriginalsAreSummarised() {
    ExportFixture f;
    f.addAssets("C", 4, 100, false);
    ImageResult unavailable;
    // Error 1005 in this domain is the case gathered into one count line instead of one line per
    // asset.
    unavailable.error = Error("Unavailable", 1005, "CloudPhotoLibraryErrorDomain");
    ImageResult other;
    other.error = Error("Network lost", 7, "CloudPhotoLibraryErrorDomain");
    for (const QString id : {"C0/L0/001", "C1/L0/001", "C2/L0/001"})
        f.library.attempts[id] = {FakePhotoLibrary::Attempt{0ms, false, {unavailable}, {}}};
    // C3 gets three failing attempts and is asked for each one, while C0 to C2 are asked once: 3 +
    // 3 = 6 requests.
    const FakePhotoLibrary::Attempt failing{0ms, false, {other}, {}};
    f.library.attempts["C3/L0/001"] = {failing, failing, failing};
    OrvaneViewModel &engine = f.readyEngine();
    f.exportAndWait();

    QCOMPARE(f.linesStartingWith("⚠ Could not download: "),
             (QStringList{"⚠ Could not download: C3.JPG (Network lost)"}));
    QCOMPARE(f.linesStartingWith("⚠ 3 asset(s)"),
             (QStringList{"⚠ 3 asset(s) unavailable (error 1005) — try again later."}));
    // All four failures count both as errors and as download failures, and each of their file
    // names is kept.
    QCOMPARE(engine.errorCount(), 4);
    QCOMPARE(engine.downloadFailures(), 4);
    QCOMPARE(engine.erroredFilenames, (StringSet{"C0.JPG", "C1.JPG", "C2.JPG", "C3.JPG"}));
    QCOMPARE(f.library.requests.size(), 6);               // 1005 is not retried
    QCOMPARE(f.toolRuns(), (QStringList{"C0 C1 C2 C3"})); // failed downloads stay in the export list
}

// A stop before a chunk's export starts ends the run without running the tool.
void ExportRunTest::failedDownloadNamesTheAsset_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("line");
    QTest::newRow("by its file name") << "C0.JPG"
                                      << "⚠ Could not download: C0.JPG (Network lost)";
    QTest::newRow("without a file name") << ""
                                         << "⚠ Could not download: C0/L0/001 (Network lost)";
}

// Without an original file name, the warning falls back to the asset's id, C0/L0/001.
void ExportRunTest::failedDownloadNamesTheAsset() {
    QFETCH(QString, fileName);
    QFETCH(QString, line);
    ExportFixture f;
    f.addAssets("C", 1, 100, false);
    // Sets the name on the asset's first resource, which the download warning reads.
    f.library.assets.first().resources.first().originalFilename = fileName;
    ImageResult lost;
    lost.error = Error("Network lost", 7, "CloudPhotoLibraryErrorDomain");
    const FakePhotoLibrary::Attempt failing{0ms, false, {lost}, {}};
    f.library.attempts["C0/L0/001"] = {failing, failing, failing};
    f.readyEngine();
    f.exportAndWait();
    QCOMPARE(f.linesStartingWith("⚠ Could not download: "), QStringList{line});
}

void ExportRunTest::stopBeforeTheChunkExport_data() {
    QTest::addColumn<bool>("duringSettleWait");
    QTest::newRow("during the downloads") << false;
    QTest::newRow("during the settle wait") << true;
}

// A stop during the downloads or during the settle wait ends the run before the tool starts. No
// tool run and no Exporting chunk line appear, the stopped lines come last, and both cancel flags
// are reset once the phase is Done.
void ExportRunTest::stopBeforeTheChunkExport() {
    QFETCH(bool, duringSettleWait);
    ExportFixture f;
    f.addAssets("C", 3, 100, false);
    FakePhotoLibrary::Attempt slow;
    // A 200 ms download for C0 keeps the run in its download phase long enough to cancel there.
    slow.delay = 200ms;
    f.library.attempts["C0/L0/001"] = {slow};
    OrvaneViewModel &engine = f.readyEngine();
    if (duringSettleWait)
        engine.exportTuning.settleWait = 1s;
    // Not awaited: the task runs on the event loop that the QTRY macros spin.
    engine.startExport();
    if (duringSettleWait)
        QTRY_VERIFY(f.logTexts().contains("Waiting for Photos to settle…"));
    else
        QTRY_VERIFY(engine.downloadPhase());
    engine.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(engine.phase() == AppPhase::Done, 10000);
    QVERIFY(f.toolRuns().isEmpty());
    QVERIFY(f.linesStartingWith("Exporting chunk").isEmpty());
    QCOMPARE(
        f.logTexts().mid(f.logTexts().size() - 2),
        (QStringList{"Export stopped by user.",
                     "⚠ 0 of 3 eligible asset(s) archived, 3 not archived — they stay in the library."}));
    QCOMPARE(engine.progressLabel(), "Stopped");
    QCOMPARE(engine.historyRuns().size(), 1);
    QVERIFY(!engine.isCancelled());
    QVERIFY(!engine.isCancelledUI());
}

// The fake tool is told to sleep, so it is still running when cancel() arrives. The first tool run
// is the local one, so the stop leaves nothing archived, no download has started, and the stop is
// not logged as a tool exit warning.
void ExportRunTest::stopDuringExport() {
    ExportFixture f;
    f.addAssets("L", 2, 100, true);
    f.addAssets("C", 2, 100, false);
    qputenv("FAKE_TOOL_SLEEP", "30");
    OrvaneViewModel &engine = f.readyEngine();
    engine.startExport();
    QTRY_COMPARE(f.toolRuns().size(), 1); // the tool is running
    QVERIFY(engine.batchPhase());
    engine.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(engine.phase() == AppPhase::Done, 20000);
    QCOMPARE(f.toolRuns().size(), 1);
    QVERIFY(f.library.requests.isEmpty());
    // A stopped run names what it archived and what it left.
    QCOMPARE(
        f.logTexts().mid(f.logTexts().size() - 2),
        (QStringList{"Export stopped by user.",
                     "⚠ 0 of 4 eligible asset(s) archived, 4 not archived — they stay in the library."}));
    QVERIFY(f.linesStartingWith("⚠ osxphotos exited").isEmpty());
}

// The copies of a stopped Google run are not left in the temporary folder.
void ExportRunTest::stoppedGoogleRunRemovesItsCopies() {
    ExportFixture f;
    f.addAssets("L", 2, 100, true);
    qputenv("FAKE_TOOL_SLEEP", "30");
    OrvaneViewModel &engine = f.readyEngine();
    engine.setExportDestination(ExportDestination::GooglePhotos);
    engine.startExport();
    // Read right after startExport, while the destination is still the temporary folder.
    const QString folder = engine.destinationURL().toLocalFile();
    QVERIFY(QFileInfo(folder).fileName().startsWith("OrvaneGoogleExport-"));
    QTRY_COMPARE(f.toolRuns().size(), 1);
    engine.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(engine.phase() == AppPhase::Done, 20000);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(engine.destinationURL().isEmpty());
    QCOMPARE(engine.historyRuns().first().destination, "Google Photos");
}

// A Google run's export is a step on the way to Google Photos: its lines speak of that,
// never of a drive, and a failed upload is one error of the run, not also one of the export.
void ExportRunTest::googleRunSpeaksOfGooglePhotos() {
    ExportFixture f;
    f.addAssets("L", 3, 100, true);
    OrvaneViewModel &engine = f.readyEngine();
    engine.setExportDestination(ExportDestination::GooglePhotos); // not connected: every upload fails
    const ExportOutcome outcome = f.exportAndWait();

    QVERIFY(f.logTexts().contains("Local export: 3 ready to upload, 0 errors"));
    const QString summary =
        "✓ Exported for Google Photos — Ready to upload: 3  Downloaded from iCloud: 0  Errors: 0";
    QVERIFY2(f.logTexts().contains(summary), qPrintable(f.logTexts().join('\n')));
    QVERIFY(f.linesStartingWith("✓ Done").isEmpty());
    for (const QString &line : f.logTexts())
        QVERIFY2(!line.contains("SSD", Qt::CaseInsensitive), qPrintable(line));
    QCOMPARE(f.logTexts().last(), "⚠ Google Photos: 3 failed");

    QVERIFY(outcome.finished);
    // The export step itself had no errors. The three failed uploads are counted once, in
    // uploadFailures, in errorCount and in the history.
    QCOMPARE(outcome.errors, 0);
    QCOMPARE(outcome.uploadFailures, 3);
    QVERIFY(!outcome.complete());
    QCOMPARE(engine.errorCount(), 3);
    QCOMPARE(engine.historyRuns().first().errors, 3);
}

// Rules changed while the run works (through the engine; the window locks them) do not
// reach its history entry: it names the rules of the scan the run exported.
void ExportRunTest::historyRecordsTheRulesTheRunApplied() {
    ExportFixture f;
    f.addAssets("L", 2, 100, true);
    qputenv("FAKE_TOOL_SLEEP", "1");
    OrvaneViewModel &engine = f.readyEngine();
    const bool favourites = engine.skipFavourites();
    const QString age = engine.ageLabel();
    // Keeps the task so the test can change rules while the tool sleeps, then wait for this same
    // run.
    QCoro::Task<ExportOutcome> run = engine.startExport();
    QTRY_COMPARE(f.toolRuns().size(), 1);
    engine.setSkipFavourites(!favourites);
    engine.setPhotosOnly(true);
    engine.setSliderValue(engine.sliderValue() + 4);
    QVERIFY(QCoro::waitFor(std::move(run)).finished);

    const ArchiveRun &entry = engine.historyRuns().first();
    // Each field must match the rules in force before the run, not the ones set during it;
    // photosOnly and protectAllAlbums were off at the start.
    QCOMPARE(entry.skipFavourites, favourites);
    QVERIFY(!entry.photosOnly);
    QVERIFY(!entry.protectAllAlbums);
    QCOMPARE(entry.ageLabel, age);
}

// The second readyEngine() scans again with one more asset. The three files from the first run
// count as already on SSD, and only the new one counts as exported.
void ExportRunTest::secondRunReportsFilesWrittenNotSkipped() {
    ExportFixture f;
    f.addAssets("L", 3, 100, true);
    f.readyEngine();
    f.exportAndWait();
    f.library.addAsset("NEW", MediaType::Image, "2001-01-01T00:00:00Z", 100, true);
    OrvaneViewModel &engine = f.readyEngine();
    f.exportAndWait();
    QCOMPARE(f.logTexts().last(),
             "✓ Done — Exported: 1  Already on SSD: 3  Downloaded from iCloud: 0  Errors: 0");
    QCOMPARE(engine.historyRuns().first().exported, 1);
    QCOMPARE(engine.historyRuns().first().alreadyOnSSD, 3);
}

ORVANE_TEST_MAIN(ExportRunTest)
#include "ExportRunTest.moc"
