/*
 * Tests how the engine opens, switches and refuses Photos libraries. ScriptedPicker replaces the
 * folder panel: it records each prompt and start folder, then returns a preset answer.
 * LibraryChoiceFixture writes two sample libraries of 12 and 30 assets into the fixture's folder.
 * It builds the engine with the picker and the fixture's export and upload record databases, but
 * with no library. Each test calls usePhotosLibrary, choosePhotosLibrary or
 * openConfiguredPhotosLibrary. It then checks the path, the problem text, the phase, the log and
 * the path persisted under ov.photosLibraryPath. QtTest calls cleanup after every test function,
 * which clears Config overrides so no case inherits another's settings.
 */
#include "EngineFixture.h"
#include "LibraryFixtures.h"
#include "TestEnvironment.h"
#include "platform/Config.h"
#include "platform/FolderPicker.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QSignalSpy>

namespace {

// The folder panel, answering with a folder set beforehand (none: cancelled).
struct ScriptedPicker : FolderPicker {
    // The prompt and start folder are recorded before answering, so a test can prove whether the
    // panel was shown at all. noSwitchWhileBusy relies on prompts staying empty.
    std::optional<QString> chooseFolder(const QString &prompt, const QString &startIn) override {
        prompts.append(prompt);
        startFolders.append(startIn);
        return answer;
    }
    // Left empty, the call reads as a cancel; tests set it before the engine asks.
    std::optional<QString> answer;
    QStringList prompts;
    QStringList startFolders;
};

// Two small sample libraries of different sizes, and an engine that starts with none,
// as the window creates it.
struct LibraryChoiceFixture : EngineFixture {
    // The samples are written before the engine is built. They differ in size (12 against 30
    // assets) so that a rescan after a switch can be told apart by its total.
    LibraryChoiceFixture() {
        first = writeSample(QStringLiteral("first"), 12);
        second = writeSample(QStringLiteral("second"), 30);
        engine = std::make_unique<OrvaneViewModel>(
            EngineServices{.folderPicker = &picker, .ssdExportDB = &ssdDB, .googleUploadDB = &googleDB});
    }

    // Creates the named subfolder, then asks LibraryFixtures for `assets` assets without files.
    // The returned path is the one tests compare with photosLibraryPath and storedPath.
    QString writeSample(const QString &name, int assets) {
        QDir(dir.path()).mkpath(name);
        SampleLibraryOptions options;
        options.assetCount = assets;
        options.withFiles = false;
        return LibraryFixtures::writeSample(dir.filePath(name), options);
    }

    // Reads what the engine persisted. A missing key gives an empty QString, which is what a test
    // sees before anything is stored.
    QString storedPath() const {
        return Preferences().value(QStringLiteral("ov.photosLibraryPath")).toString();
    }

    ScriptedPicker picker;
    QString first;
    QString second;
};

} // namespace

class LibraryChoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void switchesWithoutRestart();
    void refusedFolder_data();
    void refusedFolder();
    void noSwitchWhileBusy_data();
    void noSwitchWhileBusy();
    void choosingThroughThePanel();
    void configuredLibrary_data();
    void configuredLibrary();
    void nothingToWorkOnWithoutLibrary();
};

void LibraryChoiceTest::cleanup() {
    Config::clearOverrides();
}

// Opens the first library, scans it, loads albums, skips one and marks the export verified. It
// then switches to the second library. Every value derived from the first scan must be reset by
// the switch, so no export or deletion can act on the library just left.
void LibraryChoiceTest::switchesWithoutRestart() {
    LibraryChoiceFixture f;
    OrvaneViewModel &engine = *f.engine;
    QVERIFY(engine.usePhotosLibrary(f.first).ok());
    QVERIFY(engine.hasPhotosLibrary());
    QCOMPARE(engine.photosLibraryPath(), f.first);
    QCOMPARE(engine.libraryProblem(), QString());
    QCOMPARE(f.storedPath(), f.first);
    QCOMPARE(f.logTexts(), QStringList{"Photos library: " + f.first});

    // With Google Photos as the destination, canExport needs no folder, so the true result at the
    // next check comes from the scan alone.
    engine.setExportDestination(ExportDestination::GooglePhotos);
    f.scan();
    const qint64 firstTotal = engine.stats().total;
    QVERIFY(firstTotal > 0);
    QVERIFY(engine.canExport());
    QCoro::waitFor(engine.loadAlbums());
    QVERIFY(!engine.availableAlbums().isEmpty());
    // Skipping an album and marking the export verified give the switch something to clear, which
    // is checked after it.
    engine.setAlbumsToSkip({engine.availableAlbums().first().id});
    engine.setExportVerified(true);

    QVERIFY(engine.usePhotosLibrary(f.second).ok());
    QCOMPARE(engine.photosLibraryPath(), f.second);
    QCOMPARE(f.storedPath(), f.second);
    QCOMPARE(f.logTexts().last(), "Photos library: " + f.second);
    // What the first library's scan found is gone with it.
    QCOMPARE(engine.phase(), AppPhase::Idle);
    QCOMPARE(engine.stats(), LibraryStats{});
    QCOMPARE(engine.eligibleCount(), 0);
    QVERIFY(engine.eligibleAssets.isEmpty() && engine.eligibleLocalAssets.isEmpty());
    QVERIFY(engine.assetFileSizes.isEmpty());
    QVERIFY(engine.availableAlbums().isEmpty() && engine.albumsToSkip().isEmpty());
    // A verification belonged to the old library's export, so it must not carry over.
    QVERIFY(!engine.exportVerified());
    QVERIFY(!engine.canExport());
    QVERIFY(!engine.settingsChangedAfterScan());

    f.scan();
    // The second sample has 30 assets against the first's 12, so a larger total proves the rescan
    // read the new library.
    QVERIFY(engine.stats().total > firstTotal);
    QCOMPARE(engine.eligibleCount(), engine.eligibleAssets.size());
}

// Each problem is formatted with the full refused path through %1. The rows cover a folder whose
// name lacks the .photoslibrary suffix, a suffixed path that does not exist, and a regular file
// with the suffix. The test creates the first and third; nothing ever creates Gone.photoslibrary.
void LibraryChoiceTest::refusedFolder_data() {
    QTest::addColumn<QString>("name"); // below the test's folder
    QTest::addColumn<QString>("problem");
    QTest::newRow("plain folder") << "Pictures"
                                  << "%1 is not a Photos library (its name does not end in .photoslibrary)";
    QTest::newRow("missing") << "Gone.photoslibrary"
                             << "no Photos library at %1";
    QTest::newRow("file") << "file.photoslibrary"
                          << "%1 is a file, not a Photos library";
}

// A refused folder leaves no library open, so nothing reads one the user meant to leave.
void LibraryChoiceTest::refusedFolder() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    LibraryChoiceFixture f;
    QDir(f.dir.path()).mkpath(QStringLiteral("Pictures"));
    // Opening for writing creates an empty file. The temporary QFile closes it at the end of the
    // statement.
    QFile(f.dir.filePath(QStringLiteral("file.photoslibrary"))).open(QIODevice::WriteOnly);
    OrvaneViewModel &engine = *f.engine;
    QVERIFY(engine.usePhotosLibrary(f.first).ok());
    f.scan();

    const QString refused = f.dir.filePath(name);
    const Status used = engine.usePhotosLibrary(refused);
    QVERIFY(!used.ok());
    QCOMPARE(used.error().message, problem.arg(refused));
    // The refused path stays as the current path, with libraryProblem carrying the same message
    // that the Status returned.
    QVERIFY(!engine.hasPhotosLibrary());
    QCOMPARE(engine.photosLibraryPath(), refused);
    QCOMPARE(engine.libraryProblem(), problem.arg(refused));
    QCOMPARE(engine.phase(), AppPhase::Idle);
    QCOMPARE(f.storedPath(), f.first); // the next start opens the library that worked

    // A scan started after a refusal never leaves Idle. It only logs the problem in red with a ✗
    // prefix.
    engine.startScan();
    QCOMPARE(engine.phase(), AppPhase::Idle);
    QCOMPARE(engine.logLines().last(), (LogLine{"✗ " + problem.arg(refused), LogColour::Red}));
}

// Both busy phases are tried because each must block a library change.
void LibraryChoiceTest::noSwitchWhileBusy_data() {
    QTest::addColumn<AppPhase>("phase");
    QTest::newRow("scanning") << AppPhase::Scanning;
    QTest::newRow("running") << AppPhase::Running;
}

// setPhase forces a busy phase without running anything. All three ways of changing library are
// then tried: the direct call returns the refusal; choosePhotosLibrary logs it in red without
// showing the panel; and openConfiguredPhotosLibrary changes nothing.
void LibraryChoiceTest::noSwitchWhileBusy() {
    QFETCH(AppPhase, phase);
    LibraryChoiceFixture f;
    OrvaneViewModel &engine = *f.engine;
    QVERIFY(engine.usePhotosLibrary(f.first).ok());
    engine.setPhase(phase);
    const QString refusal = "The Photos library cannot change while a scan, export or deletion runs.";

    const Status used = engine.usePhotosLibrary(f.second);
    QVERIFY(!used.ok());
    QCOMPARE(used.error().message, refusal);
    // An answer is ready, so had the panel been shown the switch could have gone through. Empty
    // prompts prove the engine never asked.
    f.picker.answer = f.second;
    engine.choosePhotosLibrary();
    QVERIFY(f.picker.prompts.isEmpty());
    QCOMPARE(engine.logLines().last(), (LogLine{"✗ " + refusal, LogColour::Red}));
    engine.openConfiguredPhotosLibrary();

    // The library, problem text, phase and stored path are all exactly as before the attempts.
    QCOMPARE(engine.photosLibraryPath(), f.first);
    QCOMPARE(engine.libraryProblem(), QString());
    QCOMPARE(engine.phase(), phase);
    QCOMPARE(f.storedPath(), f.first);
}

// The first call gets no answer, which is a cancel: the panel was shown once with "Choose
// Library", but no library opens. The second answer carries a trailing slash, and the engine
// reports and stores the path without it.
void LibraryChoiceTest::choosingThroughThePanel() {
    LibraryChoiceFixture f;
    OrvaneViewModel &engine = *f.engine;
    engine.choosePhotosLibrary(); // cancelled
    QVERIFY(!engine.hasPhotosLibrary());
    QCOMPARE(f.picker.prompts, QStringList{"Choose Library"});

    f.picker.answer = f.second + "/"; // as some panels return folders
    engine.choosePhotosLibrary();
    QVERIFY(engine.hasPhotosLibrary());
    QCOMPARE(engine.photosLibraryPath(), f.second);
    QCOMPARE(f.storedPath(), f.second);
}

// named picks the preference to write, and path picks the expected photosLibraryPath, both through
// the map in configuredLibrary. problem is the expected text, with %1 becoming that path. A named
// library that is missing is refused even when the default exists. With nothing named, the default
// is used if present; otherwise a message points the user to Choose Library.
void LibraryChoiceTest::configuredLibrary_data() {
    QTest::addColumn<QString>("named"); // "first", "missing" or empty for none
    QTest::addColumn<bool>("defaultPresent");
    QTest::addColumn<QString>("path"); // "first", "missing", "default" or empty
    QTest::addColumn<QString>("problem");
    QTest::newRow("named") << "first" << true << "first"
                           << "";
    QTest::newRow("named but missing") << "missing" << true << "missing"
                                       << "no Photos library at %1";
    QTest::newRow("none named, none in Pictures")
        << "" << false << ""
        << "no Photos library found in Pictures; choose one with Choose Library";
    QTest::newRow("none named, one in Pictures") << "" << true << "default"
                                                 << "";
}

void LibraryChoiceTest::configuredLibrary() {
    QFETCH(QString, named);
    QFETCH(bool, defaultPresent);
    QFETCH(QString, path);
    QFETCH(QString, problem);
    LibraryChoiceFixture f;
    // The default location is removed first so that a left-over from an earlier row cannot decide
    // this one. It is then created only for rows that want it.
    const QString defaultLibrary = QDir::homePath() + "/Pictures/Photos Library.photoslibrary";
    QDir(defaultLibrary).removeRecursively();
    if (defaultPresent)
        QVERIFY(QDir().mkpath(defaultLibrary));
    // QMap::value returns an empty QString for the empty key, so rows naming no path expect an
    // empty photosLibraryPath.
    const QMap<QString, QString> paths{{"first", f.first},
                                       {"missing", f.dir.filePath("Missing.photoslibrary")},
                                       {"default", defaultLibrary}};
    if (!named.isEmpty())
        Preferences().setValue(QStringLiteral("ov.photosLibraryPath"), paths.value(named));

    f.engine->openConfiguredPhotosLibrary();
    QCOMPARE(f.engine->photosLibraryPath(), paths.value(path));
    // replace is used instead of arg so that rows without %1, including the empty problem, pass
    // through unchanged.
    QCOMPARE(f.engine->libraryProblem(), QString(problem).replace("%1", paths.value(path)));
    // A library counts as open exactly when the row expects no problem.
    QCOMPARE(f.engine->hasPhotosLibrary(), problem.isEmpty());
    // Removes the default again so later tests start without one.
    QDir(defaultLibrary).removeRecursively();
}

// The actions do nothing, and say why, until a library is open.
void LibraryChoiceTest::nothingToWorkOnWithoutLibrary() {
    // A fresh fixture engine reports no library. startScan then logs only that one red line and
    // stays Idle.
    LibraryChoiceFixture f;
    OrvaneViewModel &engine = *f.engine;
    QCOMPARE(engine.libraryProblem(), "no Photos library is open");
    engine.startScan();
    QCOMPARE(engine.phase(), AppPhase::Idle);
    QCOMPARE(engine.logLines(), (LogLines{{"✗ no Photos library is open", LogColour::Red}}));

    QCoro::waitFor(engine.loadAlbums());
    QVERIFY(engine.availableAlbums().isEmpty());
    // Google destination, five ready originals and the Ready phase make canExport true in
    // ViewModelTest. Here only the missing library holds the export back.
    engine.setExportDestination(ExportDestination::GooglePhotos);
    LibraryStats stats;
    stats.readyOriginals = 5;
    engine.setStats(stats);
    engine.setPhase(AppPhase::Ready);
    QVERIFY(!engine.canExport());
    QVERIFY(!QCoro::waitFor(engine.startExport()).finished);
    // A verified export plus one Google run is enough for canDelete in ViewModelTest::canDelete.
    // Here deletion still stays off, deletes 0 and leaves the phase at Ready.
    ArchiveRun googleRun;
    googleRun.exportDestination = ExportDestination::GooglePhotos;
    engine.setHistoryRuns({googleRun});
    engine.setExportVerified(true);
    QVERIFY(!engine.canDelete());
    QCOMPARE(QCoro::waitFor(engine.startDeletion(false)).deleted, 0);
    QCOMPARE(engine.phase(), AppPhase::Ready);
}

ORVANE_TEST_MAIN(LibraryChoiceTest)
#include "LibraryChoiceTest.moc"
