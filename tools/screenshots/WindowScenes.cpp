#include "Scene.h"

#include "account/SupabaseManager.h"
#include "engine/OrvaneViewModel.h"
#include "google/GoogleOAuthManager.h"
#include "platform/Config.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/PreferenceKeys.h"
#include "ui/OrvaneWindow.h"

#include <QDateTime>

namespace {

const QSize windowSize(1000, 760);

// The main interface shows only without an account service (no sign-in here).
OrvaneWindow *window(SceneContext &context, bool withLibrary = true) {
    Config::setOverride(PreferenceKeys::supabaseURL, QString());
    EngineServices services;
    if (withLibrary)
        services.library = &context.library();
    auto *window = new OrvaneWindow(services, context.account(), context.google());
    window->engine().setShowOnboarding(false);
    return window;
}

// A window over the scanned sample library with a drive chosen.
OrvaneWindow *scannedWindow(SceneContext &context) {
    OrvaneWindow *shown = window(context);
    OrvaneViewModel &vm = shown->engine();
    vm.setDestinationFolder(context.folder(QStringLiteral("Archive SSD")));
    SceneContext::scan(vm);
    return shown;
}

void exporting(OrvaneViewModel &vm) {
    vm.setPhase(AppPhase::Running);
    vm.setProgress(0.42);
    vm.setProgressLabel(QStringLiteral("Chunk 2 of 5 — downloading from iCloud"));
    vm.setDownloadPhase(true);
    vm.setChunkLabel(QStringLiteral("chunk 2 of 5"));
    vm.setAvailableSpaceGB(118.4);
    vm.setCurrentDownloadFile(QStringLiteral("IMG_20140712_183455_holiday_in_the_mountains.HEIC"));
    vm.setDownloadStatus(QStringLiteral("38 of 120 in this chunk"));
    vm.setChunkProgress(0.32);
    vm.setDownloadedFromCloud(158);
    vm.setDownloadFailures(2);
    vm.setBatchPhase(true);
    vm.setBatchLabel(QStringLiteral("Exporting chunk 2 of 5 to Archive SSD"));
    vm.setCurrentExportFile(QStringLiteral("2014/07/IMG_20140712_183001.HEIC"));
    vm.setBatchFileCount(96);
    vm.setBatchSpeedLabel(QStringLiteral("38.2 MB/s"));
    vm.setBatchETALabel(QStringLiteral("about 4 min left"));
    vm.setExportedCount(96);
    vm.setSkippedCount(12);
}

void exported(OrvaneViewModel &vm) {
    vm.setPhase(AppPhase::Done);
    vm.setProgress(1.0);
    vm.setProgressLabel(QStringLiteral("Done"));
    vm.setExportedCount(vm.stats().readyOriginals);
    vm.setSkippedCount(4);
    vm.setDownloadedFromCloud(vm.stats().optimisedOnly);
    vm.setErrorCount(1);
    vm.setExportVerified(true);
}

ArchiveRun run(int daysAgo, qint64 exported, qint64 already, qint64 deleted, qint64 errors) {
    ArchiveRun entry;
    entry.date = QDateTime::currentDateTime().addDays(-daysAgo);
    entry.exported = exported;
    entry.alreadyOnSSD = already;
    entry.deleted = deleted;
    entry.errors = errors;
    entry.destination = QStringLiteral("Archive SSD");
    entry.estimatedGB = 3.4 * double(exported) / 100;
    entry.ageLabel = QStringLiteral("2 years");
    entry.localOnly = daysAgo > 20;
    return entry;
}

} // namespace

QList<Scene> windowScenes() {
    return {
        {.name = QStringLiteral("window-before-scan"),
         .size = windowSize,
         .build = [](SceneContext &context) -> QWidget * {
             return window(context);
         }},
        {.name = QStringLiteral("window-after-scan"), .size = windowSize, .build = scannedWindow},
        {.name = QStringLiteral("window-after-scan-dark"),
         .size = windowSize,
         .build = scannedWindow,
         .darkPalette = true},
        {.name = QStringLiteral("window-no-library"),
         .size = windowSize,
         .build = [](SceneContext &context) -> QWidget * {
             return window(context, false);
         }},
        {.name = QStringLiteral("window-albums-open"),
         .size = QSize(1000, 1100),
         .build = [](SceneContext &context) -> QWidget * {
             OrvaneWindow *shown = scannedWindow(context);
             OrvaneViewModel &vm = shown->engine();
             vm.setProtectAllAlbums(false);
             QEventLoop loading;
             QObject::connect(&vm, &OrvaneViewModel::availableAlbumsChanged, &loading, &QEventLoop::quit);
             vm.loadAlbums();
             if (vm.availableAlbums().isEmpty())
                 loading.exec();
             if (!vm.availableAlbums().isEmpty()) {
                 const StringSet protectedAlbums{vm.availableAlbums().first().id};
                 vm.setAlbumsToSkip(protectedAlbums);
             }
             vm.setShowAlbumPicker(true);
             return shown;
         }},
        {.name = QStringLiteral("window-exporting"),
         .size = QSize(1000, 1300),
         .build = [](SceneContext &context) -> QWidget * {
             OrvaneWindow *shown = scannedWindow(context);
             exporting(shown->engine());
             return shown;
         }},
        {.name = QStringLiteral("window-after-export"),
         .size = QSize(1000, 1300),
         .build = [](SceneContext &context) -> QWidget * {
             OrvaneWindow *shown = scannedWindow(context);
             exported(shown->engine());
             return shown;
         }},
        {.name = QStringLiteral("window-engine-failed"),
         .size = QSize(1000, 1100),
         .build = [](SceneContext &context) -> QWidget * {
             OrvaneWindow *shown = scannedWindow(context);
             shown->engine().setEngineStatus(
                 EngineStatus::failed(QStringLiteral("Failed to install uv: curl exited with status 6")));
             return shown;
         }},
        {.name = QStringLiteral("window-history"),
         .size = windowSize,
         .build = [](SceneContext &context) -> QWidget * {
             OrvaneWindow *shown = window(context);
             shown->engine().setHistoryRuns({run(1, 212, 4, 212, 1), run(30, 96, 0, 0, 0)});
             shown->engine().setSelectedTab(QStringLiteral("history"));
             return shown;
         }},
        {.name = QStringLiteral("window-settings"),
         .size = windowSize,
         .build = [](SceneContext &context) -> QWidget * {
             OrvaneWindow *shown = window(context);
             shown->engine().setSelectedTab(QStringLiteral("settings"));
             return shown;
         }},
    };
}
