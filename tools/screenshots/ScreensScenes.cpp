/*
 * Lists pictures of the settings, history and destination screens, each made by a helper that
 * prepares an engine and the shared services before building its view. The settings helper sets
 * account overrides in Config, waits for the account client to finish restoring, sets the
 * signed-in email, then clears the overrides once the view exists. The destination helper waits
 * likewise for the Google client, then sets folder and connection. The history helper gives a
 * fresh engine three sample runs or none.
 */
#include "Scene.h"

#include "account/SupabaseManager.h"
#include "engine/OrvaneViewModel.h"
#include "google/GoogleOAuthManager.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"
#include "ui/DestinationSection.h"
#include "ui/HistoryView.h"
#include "ui/SettingsView.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// Dates count back daysAgo days from a fixed day, so pictures match from run to run. The flags
// follow daysAgo: 95 is the stopped run; 30 is the local-only, videos-only run with albums not all
// protected; 0 has the "2 years" age.
ArchiveRun run(int daysAgo, qint64 exported, qint64 alreadyOnSSD, qint64 deleted, qint64 errors,
               const QString &destination, double gigabytes) {
    return ArchiveRun{.id = QUuid::createUuid(),
                      .date = QDateTime(QDate(2026, 12, 13).addDays(-daysAgo), QTime(15, 57)),
                      .exported = exported,
                      .alreadyOnSSD = alreadyOnSSD,
                      .deleted = deleted,
                      .errors = errors,
                      .destination = destination,
                      .stopped = daysAgo == 95, // an early run that ended before its end
                      .estimatedGB = gigabytes,
                      .videosOnly = daysAgo == 30,
                      .photosOnly = false,
                      .localOnly = daysAgo == 30,
                      .ageLabel = daysAgo == 0 ? QStringLiteral("2 years") : QStringLiteral("1.5 years"),
                      .skipFavourites = true,
                      .protectAllAlbums = daysAgo != 30};
}

// An unscanned engine is enough: the view shows only the runs set here, or an empty history.
QWidget *history(SceneContext &context, bool withRuns) {
    OrvaneViewModel &vm = context.newEngine();
    if (withRuns)
        vm.setHistoryRuns({run(0, 1234, 56, 1200, 3, QStringLiteral("Archive SSD"), 48.26),
                           run(30, 310, 0, 0, 0, QStringLiteral("Google Photos"), 7.9),
                           run(95, 12, 4410, 0, 0, QStringLiteral("Archive SSD"), 0.4)});
    return new HistoryView(vm);
}

enum class Folder { None, Chosen, Changed };
enum class Google { Off, NotConnected, Connected };

// The Google client is left to finish restoring before anything is set, so its restore comes
// before the connection chosen below and cannot undo it.
QWidget *destination(SceneContext &context, Folder folder, Google google) {
    OrvaneViewModel &vm = context.newEngine();
    GoogleOAuthManager &oauth = context.google();
    while (oauth.isRestoring())
        QCoreApplication::processEvents();
    // Each engine restores the folder an earlier scene chose.
    if (folder == Folder::None)
        vm.setDestinationURL({});
    else
        vm.setDestinationFolder(context.folder(QStringLiteral("Archive SSD")));
    // Changed shows a last export folder that differs from the chosen one: Photos 2019-2023
    // against Archive SSD.
    if (folder == Folder::Changed)
        vm.setExportedDestinationURL(QUrl::fromLocalFile(context.folder(QStringLiteral("Photos 2019-2023"))));
    // Off leaves the engine's export destination alone; NotConnected and Connected switch to
    // Google Photos and set the connection to match.
    if (google != Google::Off) {
        vm.setExportDestination(ExportDestination::GooglePhotos);
        // context.google() returns the shared manager, so this flag is still set when later scenes
        // read it.
        oauth.setIsConnected(google == Google::Connected);
    }
    return new DestinationSection(vm, oauth);
}

enum class Account { Configured, NotConfigured };

// The overrides are set before the account client is asked for, so the view is built over a
// configured or unconfigured service; empty strings stand for not configured.
QWidget *settings(SceneContext &context, Account account, bool libraryProblem) {
    const bool configured = account == Account::Configured;
    Config::setOverride(PreferenceKeys::supabaseURL,
                        configured ? QStringLiteral("https://example.supabase.co") : QString());
    Config::setOverride(PreferenceKeys::supabaseAnonKey, configured ? QStringLiteral("anon-key") : QString());
    SupabaseManager &auth = context.account();
    // The email is set only after the restore ends, so the restore does not replace it.
    while (auth.isRestoring())
        QCoreApplication::processEvents();
    auth.setUserEmail(configured ? QStringLiteral("ann@example.com") : QString());
    OrvaneViewModel &vm = context.newEngine();
    const QString library = QStringLiteral("/home/ann/Pictures/Photos Library.photoslibrary");
    vm.setPhotosLibraryPath(library);
    // An empty message means no library problem; otherwise the message names the path set just
    // above.
    vm.setLibraryProblem(libraryProblem ? QStringLiteral("No Photos library at ") + library : QString());
    auto *view = new SettingsView(auth, vm);
    Config::clearOverrides(); // the view has read them; later scenes start from the usual settings
    return view;
}

} // namespace

QList<Scene> screensScenes() {
    const QSize historySize(640, 560);
    const QSize destinationSize(600, 200);
    const QSize settingsSize(640, 640);
    // The builders capture the enum values by copy, so they stay usable after screensScenes
    // returns.
    const auto settingsScene = [](Account account, bool libraryProblem) {
        return [=](SceneContext &context) {
            return settings(context, account, libraryProblem);
        };
    };
    // dest pairs a folder choice with a Google state; the Google scenes use Folder::None, so the
    // folder is cleared and only the Google destination shows.
    const auto dest = [](Folder folder, Google google) {
        return [=](SceneContext &context) {
            return destination(context, folder, google);
        };
    };
    return {
        {.name = QStringLiteral("settings"),
         .size = settingsSize,
         .build = settingsScene(Account::Configured, false)},
        {.name = QStringLiteral("settings-not-configured"),
         .size = settingsSize,
         .build = settingsScene(Account::NotConfigured, true)},
        {.name = QStringLiteral("settings-dark"),
         .size = settingsSize,
         .build = settingsScene(Account::Configured, false),
         .darkPalette = true},
        {.name = QStringLiteral("history-empty"),
         .size = historySize,
         .build =
             [](SceneContext &context) {
                 return history(context, false);
             }},
        {.name = QStringLiteral("history-runs"),
         .size = historySize,
         .build =
             [](SceneContext &context) {
                 return history(context, true);
             }},
        {.name = QStringLiteral("history-runs-dark"),
         .size = historySize,
         .build = [](SceneContext &context) { return history(context, true); },
         .darkPalette = true},
        {.name = QStringLiteral("destination-folder"),
         .size = destinationSize,
         .build = dest(Folder::Chosen, Google::Off)},
        {.name = QStringLiteral("destination-none"),
         .size = destinationSize,
         .build = dest(Folder::None, Google::Off)},
        {.name = QStringLiteral("destination-changed"),
         .size = destinationSize,
         .build = dest(Folder::Changed, Google::Off)},
        {.name = QStringLiteral("destination-changed-dark"),
         .size = destinationSize,
         .build = dest(Folder::Changed, Google::Off),
         .darkPalette = true},
        {.name = QStringLiteral("destination-google-connected"),
         .size = destinationSize,
         .build = dest(Folder::None, Google::Connected)},
        {.name = QStringLiteral("destination-google-not-connected"),
         .size = destinationSize,
         .build = dest(Folder::None, Google::NotConnected)},
        {.name = QStringLiteral("destination-google-dark"),
         .size = destinationSize,
         .build = dest(Folder::None, Google::Connected),
         .darkPalette = true},
    };
}
