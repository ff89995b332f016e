/*
 * Lists pictures of the whole OrvaneWindow. window() builds one with the account URL overridden to
 * empty and onboarding hidden; scannedWindow() also chooses the Archive SSD destination and scans.
 * The scenes then set albums, a run state, history or a tab on the window's own engine, and the
 * engine-failed scene sets its status in afterShown, once the window's start-up work has run.
 */
#include "EngineStates.h"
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
    // Without the library the services carry no reader, which gives the no-library window.
    if (withLibrary)
        services.library = &context.library();
    auto *window = new OrvaneWindow(services, context.account(), context.google());
    // Hides onboarding so the picture shows the main interface instead.
    window->engine().setShowOnboarding(false);
    return window;
}

// A window over the scanned sample library with a drive chosen.
OrvaneWindow *scannedWindow(SceneContext &context) {
    OrvaneWindow *shown = window(context);
    OrvaneViewModel &vm = shown->engine();
    // The destination is chosen before the scan, so the scanned window shows a drive already
    // picked.
    vm.setDestinationFolder(context.folder(QStringLiteral("Archive SSD")));
    SceneContext::scan(vm);
    return shown;
}

// Dates count back from now; the size estimate is 3.4 GB per 100 exported (212 exported gives
// about 7.2 GB); runs older than 20 days are local-only, so of the two runs used only the 30-day
// one is.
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
             // The loop is entered only when loadAlbums left the list empty: a load that finished
             // at once has already sent availableAlbumsChanged.
             QEventLoop loading;
             QObject::connect(&vm, &OrvaneViewModel::availableAlbumsChanged, &loading, &QEventLoop::quit);
             vm.loadAlbums();
             if (vm.availableAlbums().isEmpty())
                 loading.exec();
             // A library without albums leaves the skip set untouched, and the picker still opens
             // empty; otherwise the first album is marked to skip.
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
             showExporting(shown->engine());
             return shown;
         }},
        {.name = QStringLiteral("window-after-export"),
         .size = QSize(1000, 1300),
         .build = [](SceneContext &context) -> QWidget * {
             OrvaneWindow *shown = scannedWindow(context);
             showFinished(shown->engine());
             fillLog(shown->engine());
             // Marks the finished export as verified on top of the finished counts and the filled
             // log.
             shown->engine().setExportVerified(true);
             return shown;
         }},
        {.name = QStringLiteral("window-engine-failed"),
         .size = QSize(1000, 1100),
         .build = [](SceneContext &context) -> QWidget * { return scannedWindow(context); },
         .afterShown =
             [](QWidget *shown) {
                 // Set here rather than in build, so the window's start-up work cannot replace the
                 // failed status.
                 static_cast<OrvaneWindow *>(shown)->engine().setEngineStatus(
                     EngineStatus::failed(QStringLiteral("Failed to install uv: curl exited with status 6")));
             }},
        {.name = QStringLiteral("window-history"),
         .size = windowSize,
         .build = [](SceneContext &context) -> QWidget * {
             OrvaneWindow *shown = window(context);
             // Two runs, one a day old and one 30 days old, with 212 and 96 exported.
             shown->engine().setHistoryRuns({run(1, 212, 4, 212, 1), run(30, 96, 0, 0, 0)});
             // The history tab is chosen by its name.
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
