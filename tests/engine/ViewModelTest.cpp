/*
 * Tests the view model's own state apart from the scan. It covers age slider steps, the canExport
 * and canDelete rules, which change signals each setter emits, settings-changed marking,
 * cancelling, LockedLines, first launch, destination restore, and history and record persistence,
 * including unreadable files. Many tests call f.makeEngine again so that a new engine reads what
 * the last one left in Preferences, which is how persistence is checked. EngineStep lets data rows
 * carry setup and change actions as lambdas.
 */
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "platform/AppPaths.h"
#include "platform/FolderReference.h"
#include "platform/LockedLines.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QSignalSpy>

#include <functional>

using EngineStep = std::function<void(OrvaneViewModel &, const QString &folder)>;
// QTest can hold only registered types in a column, so EngineStep rows need this declaration.
Q_DECLARE_METATYPE(EngineStep)

class ViewModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ageSteps();
    void ageSteps_data();
    void canExport();
    void canExport_data();
    void canDelete();
    void derivedValueSignals();
    void derivedValueSignals_data();
    void settingsChangedOnlyAfterAScanBegan();
    void cancelWithoutProcess();
    void lockedLinesSnapshot();
    void firstLaunchShowsOnboardingOnce();
    void destinationRestoredOrDropped();
    void chosenFolderIsRemembered();
    void historyRoundTripAndClear();
    void unreadableHistoryIsKept();
    void unreadableRecordsAreReportedAtEachRun();
};

// The 40 steps go up in half years: step n is labelled (n+1)/2 years, and its days are 182.5 ×
// (n+1) with any half day dropped. For example, step 2 gives 547 and step 38 gives 7117. A
// fractional slider value such as 2.9 falls back to its whole step.
void ViewModelTest::ageSteps_data() {
    QTest::addColumn<double>("slider");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("days");
    QTest::newRow("0") << 0.0 << "6 months" << 182;
    QTest::newRow("1") << 1.0 << "1 year" << 365;
    QTest::newRow("2") << 2.0 << "1.5 years" << 547;
    QTest::newRow("3, the start value") << 3.0 << "2 years" << 730;
    QTest::newRow("2.9 truncates") << 2.9 << "1.5 years" << 547;
    QTest::newRow("38") << 38.0 << "19.5 years" << 7117;
    QTest::newRow("39") << 39.0 << "20 years" << 7300;
}

// The cutoff is measured back from today's date, and currentScanSettings must carry the same date.
void ViewModelTest::ageSteps() {
    QFETCH(double, slider);
    QFETCH(QString, label);
    QFETCH(int, days);
    EngineFixture f;
    OrvaneViewModel &engine = f.makeEngine();
    QCOMPARE(engine.ageSteps().size(), 40);
    engine.setSliderValue(slider);
    QCOMPARE(engine.ageLabel(), label);
    const QDateTime now = QDateTime::currentDateTime();
    QCOMPARE(engine.cutoffDate().date().daysTo(now.date()), days);
    QCOMPARE(engine.currentScanSettings().cutoffDate.date(), engine.cutoffDate().date());
}

// Together the rows give the rule. The phase must be Ready, and something must be eligible, with
// iCloud-only assets ignored in local-only mode. A drive destination also needs a folder; Google
// does not.
void ViewModelTest::canExport_data() {
    QTest::addColumn<AppPhase>("phase");
    QTest::addColumn<bool>("google");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("localOnly");
    QTest::addColumn<qint64>("ready");
    QTest::addColumn<qint64>("optimised");
    QTest::addColumn<bool>("expected");
    QTest::newRow("google needs no folder")
        << AppPhase::Ready << true << false << false << 0LL << 3LL << true;
    QTest::newRow("folder needed for a drive")
        << AppPhase::Ready << false << false << false << 5LL << 0LL << false;
    QTest::newRow("folder set") << AppPhase::Ready << false << true << false << 5LL << 0LL << true;
    QTest::newRow("local only ignores iCloud")
        << AppPhase::Ready << false << true << true << 0LL << 500LL << false;
    QTest::newRow("not ready") << AppPhase::Done << false << true << false << 5LL << 0LL << false;
    QTest::newRow("nothing eligible") << AppPhase::Ready << true << false << false << 0LL << 0LL << false;
}

void ViewModelTest::canExport() {
    QFETCH(AppPhase, phase);
    QFETCH(bool, google);
    QFETCH(bool, folder);
    QFETCH(bool, localOnly);
    QFETCH(qint64, ready);
    QFETCH(qint64, optimised);
    QFETCH(bool, expected);
    EngineFixture f;
    OrvaneViewModel &engine = f.makeEngine();
    engine.setPhase(phase);
    engine.setExportDestination(google ? ExportDestination::GooglePhotos : ExportDestination::LocalFolder);
    if (folder)
        engine.setDestinationURL(QUrl::fromLocalFile(f.dir.path()));
    engine.setLocalOnly(localOnly);
    LibraryStats stats;
    stats.readyOriginals = ready;
    stats.optimisedOnly = optimised;
    engine.setStats(stats);
    QCOMPARE(engine.canExport(), expected);
}

// Deletion needs the export verified plus either a destination folder or a history run sent to
// Google Photos; verified alone is not enough.
void ViewModelTest::canDelete() {
    EngineFixture f;
    OrvaneViewModel &engine = f.makeEngine();
    QVERIFY(!engine.canDelete());
    engine.setExportVerified(true);
    QVERIFY(!engine.canDelete()); // no folder, no Google run
    ArchiveRun googleRun;
    googleRun.exportDestination = ExportDestination::GooglePhotos;
    engine.setHistoryRuns({googleRun});
    QVERIFY(engine.canDelete());
    engine.setHistoryRuns({});
    engine.setDestinationURL(QUrl::fromLocalFile(f.dir.path()));
    QVERIFY(engine.canDelete());
}

namespace {

const EngineStep noSetup = [](OrvaneViewModel &, const QString &) {
};

// Ready after a scan that found `local` originals on this machine and `cloud` only in iCloud.
EngineStep readyWith(qint64 local, qint64 cloud, ExportDestination destination) {
    // Stats and destination are set before the phase moves to Ready. The folder argument is
    // ignored.
    return [=](OrvaneViewModel &engine, const QString &) {
        LibraryStats stats;
        stats.readyOriginals = local;
        stats.optimisedOnly = cloud;
        engine.setStats(stats);
        engine.setExportDestination(destination);
        engine.setPhase(AppPhase::Ready);
    };
}

} // namespace

// Each row runs setup, then change, and lists the signals change must emit once each, in the order
// of the watched table. Moving the slider from 3 to 4 crosses an age step, while 3.5 stays in step
// 3. A pinned cutoff makes the slider silent. A folder chosen while Idle touches only the label,
// because canExport stays false outside Ready.
void ViewModelTest::derivedValueSignals_data() {
    QTest::addColumn<EngineStep>("setup");
    QTest::addColumn<EngineStep>("change");
    QTest::addColumn<QStringList>("signalled");
    const auto google = ExportDestination::GooglePhotos;
    const auto drive = ExportDestination::LocalFolder;
    const QDateTime pinned = QDateTime::fromString("2020-01-01T00:00:00Z", Qt::ISODate);

    QTest::newRow("next age") << noSetup << EngineStep([](auto &e, auto &) { e.setSliderValue(4); })
                              << QStringList{"ageLabel", "cutoffDate"};
    QTest::newRow("slider within the same age")
        << noSetup << EngineStep([](auto &e, auto &) { e.setSliderValue(3.5); }) << QStringList{};
    QTest::newRow("cutoff pinned") << noSetup
                                   << EngineStep([=](auto &e, auto &) { e.setCutoffOverride(pinned); })
                                   << QStringList{"ageLabel", "cutoffDate"};
    QTest::newRow("slider under a pinned cutoff")
        << EngineStep([=](auto &e, auto &) { e.setCutoffOverride(pinned); })
        << EngineStep([](auto &e, auto &) { e.setSliderValue(10); }) << QStringList{};
    QTest::newRow("same pinned cutoff again")
        << EngineStep([=](auto &e, auto &) { e.setCutoffOverride(pinned); })
        << EngineStep([=](auto &e, auto &) { e.setCutoffOverride(pinned); }) << QStringList{};
    QTest::newRow("folder chosen while idle") << noSetup << EngineStep([](auto &e, auto &folder) {
        e.setDestinationURL(QUrl::fromLocalFile(folder));
    }) << QStringList{"destinationLabel"};
    QTest::newRow("folder chosen when ready for a drive")
        << readyWith(5, 0, drive)
        << EngineStep([](auto &e, auto &folder) { e.setDestinationURL(QUrl::fromLocalFile(folder)); })
        << QStringList{"destinationLabel", "canExport"};
    QTest::newRow("Google needs no folder")
        << readyWith(5, 0, drive) << EngineStep([=](auto &e, auto &) { e.setExportDestination(google); })
        << QStringList{"canExport"};
    QTest::newRow("local only leaves nothing")
        << readyWith(0, 3, google) << EngineStep([](auto &e, auto &) { e.setLocalOnly(true); })
        << QStringList{"canExport"};
    // Any rule changed after the scan holds the export back until a scan of it.
    QTest::newRow("local only with local originals")
        << readyWith(2, 3, google) << EngineStep([](auto &e, auto &) { e.setLocalOnly(true); })
        << QStringList{"canExport"};
    QTest::newRow("export starts") << readyWith(2, 0, google)
                                   << EngineStep([](auto &e, auto &) { e.setPhase(AppPhase::Running); })
                                   << QStringList{"canExport"};
    // Only the size estimate differs, so no derived value changes and nothing fires.
    QTest::newRow("stats with the same counts") << readyWith(2, 0, google) << EngineStep([](auto &e, auto &) {
        LibraryStats stats = e.stats();
        stats.estimatedGB = 1.5;
        e.setStats(stats);
    }) << QStringList{};
    QTest::newRow("export verified with a folder")
        << EngineStep([](auto &e, auto &folder) { e.setDestinationURL(QUrl::fromLocalFile(folder)); })
        << EngineStep([](auto &e, auto &) { e.setExportVerified(true); }) << QStringList{"canDelete"};
    // With no folder and no Google run canDelete stays false, so verifying alone emits nothing.
    QTest::newRow("export verified without a folder")
        << noSetup << EngineStep([](auto &e, auto &) { e.setExportVerified(true); }) << QStringList{};
    QTest::newRow("newest run went to Google")
        << EngineStep([](auto &e, auto &) { e.setExportVerified(true); }) << EngineStep([=](auto &e, auto &) {
               ArchiveRun run;
               run.exportDestination = google;
               e.setHistoryRuns({run});
           })
        << QStringList{"canDelete"};
    QTest::newRow("exported folder recorded") << noSetup << EngineStep([](auto &e, auto &folder) {
        e.setExportedDestinationURL(QUrl::fromLocalFile(folder));
    }) << QStringList{"exportedDestinationURL"};
    QTest::newRow("same exported folder again")
        << EngineStep([](auto &e, auto &folder) { e.setExportedDestinationURL(QUrl::fromLocalFile(folder)); })
        << EngineStep([](auto &e, auto &folder) { e.setExportedDestinationURL(QUrl::fromLocalFile(folder)); })
        << QStringList{};
    QTest::newRow("eligible count") << noSetup << EngineStep([](auto &e, auto &) { e.setEligibleCount(3); })
                                    << QStringList{"eligibleCount"};
}

// The spies are made after setup, so only signals from change are counted. A signal firing twice
// fails the check. The fired list follows the watched table's order, which is why expected lists
// must use that order too.
void ViewModelTest::derivedValueSignals() {
    QFETCH(EngineStep, setup);
    QFETCH(EngineStep, change);
    QFETCH(QStringList, signalled);
    EngineFixture f;
    OrvaneViewModel &engine = f.makeEngine();
    setup(engine, f.dir.path());
    const std::pair<QString, void (OrvaneViewModel::*)()> watched[] = {
        {"ageLabel", &OrvaneViewModel::ageLabelChanged},
        {"cutoffDate", &OrvaneViewModel::cutoffDateChanged},
        {"destinationLabel", &OrvaneViewModel::destinationLabelChanged},
        {"canExport", &OrvaneViewModel::canExportChanged},
        {"canDelete", &OrvaneViewModel::canDeleteChanged},
        {"exportedDestinationURL", &OrvaneViewModel::exportedDestinationURLChanged},
        {"eligibleCount", &OrvaneViewModel::eligibleCountChanged},
    };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto &[name, signal] : watched)
        spies.push_back(std::make_unique<QSignalSpy>(&engine, signal));
    change(engine, f.dir.path());
    QStringList fired;
    for (size_t i = 0; i < spies.size(); ++i) {
        QVERIFY(spies[i]->size() <= 1);
        if (spies[i]->size() == 1)
            fired.append(watched[i].first);
    }
    QCOMPARE(fired, signalled);
}

// markSettingsChanged is ignored while Idle or Running and takes effect while Scanning, Ready or
// Done. The flag is cleared before each later phase so every phase is tested on its own.
void ViewModelTest::settingsChangedOnlyAfterAScanBegan() {
    EngineFixture f;
    OrvaneViewModel &engine = f.makeEngine();
    for (AppPhase phase : {AppPhase::Idle, AppPhase::Running}) {
        engine.setPhase(phase);
        engine.markSettingsChanged();
        QVERIFY(!engine.settingsChangedAfterScan());
    }
    for (AppPhase phase : {AppPhase::Scanning, AppPhase::Ready, AppPhase::Done}) {
        engine.setSettingsChangedAfterScan(false);
        engine.setPhase(phase);
        engine.markSettingsChanged();
        QVERIFY(engine.settingsChangedAfterScan());
    }
}

// Cancelling with nothing running still sets both cancelled flags, shows "Stopping…" and clears
// all three phase flags.
void ViewModelTest::cancelWithoutProcess() {
    EngineFixture f;
    OrvaneViewModel &engine = f.makeEngine();
    engine.setBatchPhase(true);
    engine.setDownloadPhase(true);
    engine.setUploadPhase(true);
    engine.cancel();
    QVERIFY(engine.isCancelled());
    QVERIFY(engine.isCancelledUI());
    QCOMPARE(engine.progressLabel(), "Stopping…");
    QVERIFY(!engine.batchPhase() && !engine.downloadPhase() && !engine.uploadPhase());
}

// Each append adds to the end, and a snapshot returns every line so far.
void ViewModelTest::lockedLinesSnapshot() {
    LockedLines lines;
    lines.append({"a", "b"});
    QCOMPARE(lines.snapshot(), (QStringList{"a", "b"}));
    lines.append({"c"});
    QCOMPARE(lines.snapshot(), (QStringList{"a", "b", "c"}));
}

// The first engine shows onboarding and records ov.hasLaunchedBefore; the second reads it and does
// not.
void ViewModelTest::firstLaunchShowsOnboardingOnce() {
    EngineFixture f;
    QVERIFY(f.makeEngine().showOnboarding());
    QVERIFY(Preferences().value("ov.hasLaunchedBefore").toBool());
    QVERIFY(!f.makeEngine().showOnboarding());
}

// A stored folder reference and exported path are restored by a new engine, with
// destinationURLForDeinit matching destinationURL. Once the folder is removed, the next engine
// drops the reference from Preferences and logs nothing.
void ViewModelTest::destinationRestoredOrDropped() {
    EngineFixture f;
    const QString folder = f.dir.filePath("Archive");
    QDir().mkpath(folder);
    Preferences().setValue("ov.destinationBookmark", FolderReference::create(folder));
    Preferences().setValue("ov.exportedDestinationPath", folder);
    OrvaneViewModel &engine = f.makeEngine();
    QCOMPARE(engine.destinationURL().toLocalFile(), folder);
    QCOMPARE(engine.destinationURLForDeinit, engine.destinationURL());
    QCOMPARE(engine.exportedDestinationURL().toLocalFile(), folder);
    QCOMPARE(engine.destinationLabel(), folder);

    // A folder that is gone makes the reference stale: dropped without a word.
    QDir(folder).removeRecursively();
    OrvaneViewModel &again = f.makeEngine();
    QVERIFY(again.destinationURL().isEmpty());
    QCOMPARE(again.destinationLabel(), "No destination selected");
    QVERIFY(!Preferences().contains("ov.destinationBookmark"));
    QVERIFY(again.logLines().isEmpty());
}

// Choosing a folder leaves Google Photos selected and sets no exported folder, yet the next engine
// restores the chosen folder.
void ViewModelTest::chosenFolderIsRemembered() {
    EngineFixture f;
    OrvaneViewModel &engine = f.makeEngine();
    engine.setExportDestination(ExportDestination::GooglePhotos);
    engine.setDestinationFolder(f.dir.path());
    QCOMPARE(engine.exportDestination(), ExportDestination::GooglePhotos); // choosing does not switch
    QVERIFY(engine.exportedDestinationURL().isEmpty());
    QCOMPARE(f.makeEngine().destinationURL().toLocalFile(), f.dir.path());
}

// Runs are saved in the given order, newest first, and reload equal. clearHistory removes the key,
// so the next engine starts with no runs.
void ViewModelTest::historyRoundTripAndClear() {
    EngineFixture f;
    OrvaneViewModel &engine = f.makeEngine();
    ArchiveRun older, newer;
    older.id = QUuid::createUuid();
    older.date = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    older.destination = "Archive";
    older.ageLabel = "1 year";
    newer = older;
    newer.id = QUuid::createUuid();
    newer.deleted = 12;
    engine.setHistoryRuns({newer, older});
    engine.saveHistory();
    QCOMPARE(f.makeEngine().historyRuns(), (HistoryList{newer, older}));

    f.engine->clearHistory();
    QVERIFY(!Preferences().contains("ov.history"));
    QVERIFY(f.makeEngine().historyRuns().isEmpty());
}

// A stored history that does not load gives an empty list but is left in place. The first save
// writes one copy of the exact bytes to a file named ov.history.unreadable-* in the data
// directory, then stores the new history, which the next engine reads back.
void ViewModelTest::unreadableHistoryIsKept() {
    EngineFixture f;
    const QByteArray unreadable = R"([{"id":"X","date":1}])";
    Preferences().setValue("ov.history", unreadable);
    OrvaneViewModel &engine = f.makeEngine();
    QVERIFY(engine.historyRuns().isEmpty());
    QCOMPARE(Preferences().value("ov.history").toByteArray(), unreadable); // untouched until a save

    ArchiveRun run;
    run.id = QUuid::createUuid();
    run.date = QDateTime::currentDateTimeUtc();
    engine.setHistoryRuns({run});
    engine.saveHistory();
    const QStringList aside =
        QDir(AppPaths::dataDirectory()).entryList({"ov.history.unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(AppPaths::dataDirectory() + "/" + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), unreadable);
    QCOMPARE(f.makeEngine().historyRuns().size(), 1);
}

// Each run that relies on the records says which file could not be read and where it is
// kept; the drive records' line, the Google records' line with what was recovered.
void ViewModelTest::unreadableRecordsAreReportedAtEachRun() {
    // Both files are cut off mid-object. The drive records give nothing, while the Google records
    // still yield record G, which matches the "1 record(s)" in the message.
    EngineFixture f;
    const QString drivePath = f.dir.filePath("damaged/ssd-exports.json");
    const QString googlePath = f.dir.filePath("damaged/google-uploads.json");
    QVERIFY(QDir().mkpath(f.dir.filePath("damaged")));
    for (const auto &[path, text] :
         {std::pair{drivePath, QByteArray(R"({"A":{"uuid":"A")")},
          std::pair{
              googlePath,
              QByteArray(R"({"G":{"uuid":"G","fileSize":1,"uploadedAt":"2025-03-14T09:26:53Z"},"H":)")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    SSDExportDB drive(drivePath);
    GooglePhotosUploadDB google(googlePath);
    // The engine gets the fake library and these two databases, so its messages come from their
    // state at load.
    f.engine = std::make_unique<OrvaneViewModel>(
        EngineServices{.library = &f.library, .ssdExportDB = &drive, .googleUploadDB = &google});
    const QStringList expected{
        "✗ Could not read " + drivePath + "; it is kept as " + drive.unreadableAtLoad()->keptAs +
            ". Items exported before are not proven, and not deleted, until they are exported again.",
        "✗ Could not read " + googlePath + "; it is kept as " + google.unreadableAtLoad()->keptAs +
            ", and the 1 record(s) still readable in it are used. Uploads already made may be uploaded "
            "again."};
    // Two runs show the report repeats on every run rather than only the first. The log is cleared
    // first so each run's red lines are compared alone, drive line before Google line.
    for (int run = 0; run < 2; ++run) {
        f.engine->setLogLines({});
        QCoro::waitFor(f.engine->runDeletion(false, f.engine->currentScanSettings()));
        QStringList red;
        for (const LogLine &line : f.engine->logLines())
            if (line.colour == LogColour::Red && line.text.startsWith("✗ Could not read"))
                red.append(line.text);
        QCOMPARE(red, expected);
    }
    // The engine holds pointers to the local databases, so it is destroyed before they go out of
    // scope.
    f.engine.reset();
}

ORVANE_TEST_MAIN(ViewModelTest)
#include "ViewModelTest.moc"
