/*
 * Holds the engine's view-model state: the library, scan rules, destination, cancellation and
 * history. It exposes derived properties that are recomputed when their inputs change. Rule
 * changes mark scan results stale, and canExport and canDelete both refuse stale results.
 * Cancellation keeps a mutex-guarded flag readable from other threads, plus a separate UI flag
 * whose change signal drives stop callbacks. The shared databases and OAuth manager come from the
 * injected services when given, otherwise from their shared instances.
 */
#include "engine/OrvaneViewModel.h"

#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/FolderPicker.h"
#include "platform/FolderReference.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <utility>

OrvaneViewModel::OrvaneViewModel(EngineServices services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_library(services.library) {
    if (m_library)
        setPhotosLibraryPath(m_library->bundlePath());
    else
        setLibraryProblem(QStringLiteral("no Photos library is open"));
    // There are 40 age steps from 0.5 to 20 years in half-year increments. The slider value
    // indexes into this list.
    for (int i = 1; i <= 40; ++i)
        m_ageSteps.append(i * 0.5);
    batchRunToken = QUuid::createUuid();
    // The change watchers are connected before the destination and history are restored, so those
    // setters already refresh derived values.
    watchDerivedValueInputs();
    watchRules();

    restoreDestination();
    setExportVerified(false);

    Preferences prefs;
    const QVariant exportedPath = prefs.value(PreferenceKeys::exportedDestinationPath);
    if (exportedPath.typeId() == QMetaType::QString)
        setExportedDestinationURL(QUrl::fromLocalFile(exportedPath.toString()));

    loadHistory();

    // Onboarding shows only on the first launch, and the flag is written at once so it never shows
    // again.
    if (!prefs.contains(PreferenceKeys::hasLaunchedBefore)) {
        setShowOnboarding(true);
        prefs.setValue(PreferenceKeys::hasLaunchedBefore, true);
    }
    // A baseline is set without emitting signals, so later refreshes compare against real values.
    m_derived = derivedValues();
}

// Folder access needs no release on this platform, and nothing is written at exit.
OrvaneViewModel::~OrvaneViewModel() = default;

SSDExportDB &OrvaneViewModel::ssdExportDB() const {
    return m_services.ssdExportDB ? *m_services.ssdExportDB : SSDExportDB::shared();
}

GooglePhotosUploadDB &OrvaneViewModel::googleUploadDB() const {
    return m_services.googleUploadDB ? *m_services.googleUploadDB : GooglePhotosUploadDB::shared();
}

// The file is kept, never overwritten; the user hears where it is and what its loss costs.
void OrvaneViewModel::reportUnreadableRecords() {
    // The recovered count is mentioned only when at least one record was salvaged.
    const auto report = [this](const std::optional<UnreadableRecordFile> &unreadable, const QString &cost) {
        if (!unreadable)
            return;
        QString line =
            QStringLiteral("✗ Could not read %1; it is kept as %2").arg(unreadable->path, unreadable->keptAs);
        if (unreadable->recovered >= 1)
            line += QStringLiteral(", and the %1 record(s) still readable in it are used")
                        .arg(unreadable->recovered);
        appendLog(line + QStringLiteral(". ") + cost, LogColour::Red);
    };
    report(ssdExportDB().unreadableAtLoad(),
           QStringLiteral(
               "Items exported before are not proven, and not deleted, until they are exported again."));
    report(googleUploadDB().unreadableAtLoad(),
           QStringLiteral("Uploads already made may be uploaded again."));
}

// --- Derived values ---------------------------------------------------------------

double OrvaneViewModel::ageYears() const {
    // The slider value is truncated and clamped to the list's bounds. For example, 3.7 gives index
    // 3, which is 2.0 years; -1 gives index 0, which is 0.5 years.
    const qsizetype index =
        qBound<qsizetype>(0, static_cast<qsizetype>(m_sliderValue), m_ageSteps.size() - 1);
    return m_ageSteps.at(index);
}

QString OrvaneViewModel::ageLabel() const {
    if (m_cutoffOverride)
        return QStringLiteral("before ") + m_cutoffOverride->toUTC().date().toString(Qt::ISODate);
    const double years = ageYears();
    // Only the 0.5 step is below one year. Fractional years print as, for example, "2.5 years".
    if (years < 1.0)
        return QStringLiteral("6 months");
    if (years == 1.0)
        return QStringLiteral("1 year");
    return QString::number(years, 'g', 15) + QStringLiteral(" years");
}

namespace {

qint64 daysBack(double years) {
    // Truncates to whole days. For example, 2.5 years gives 912.5, which becomes 912 days.
    return static_cast<qint64>(years * 365);
}

} // namespace

QDateTime OrvaneViewModel::cutoffDate() const {
    if (m_cutoffOverride)
        return *m_cutoffOverride;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime cutoff = now.addDays(-daysBack(ageYears()));
    // If subtracting the days gives an invalid date, the cutoff falls back to now.
    return cutoff.isValid() ? cutoff : now;
}

QString OrvaneViewModel::destinationLabel() const {
    return m_destinationURL.isEmpty() ? QStringLiteral("No destination selected")
                                      : m_destinationURL.toLocalFile();
}

bool OrvaneViewModel::canExport() const {
    // The last scan's lists are what an export copies: never under other rules than theirs.
    if (m_phase != AppPhase::Ready || !m_library || m_settingsChangedAfterScan)
        return false;
    if (m_exportDestination != ExportDestination::GooglePhotos && m_destinationURL.isEmpty())
        return false;
    // Optimised-only items count only when not restricted to local originals. For example, 0 ready
    // originals and 5 optimised-only with localOnly set gives 0, so export is refused.
    const qint64 eligible = m_stats.readyOriginals + (m_localOnly ? 0 : m_stats.optimisedOnly);
    return eligible > 0;
}

bool OrvaneViewModel::canDelete() const {
    if (!m_exportVerified || !m_library || m_settingsChangedAfterScan)
        return false;
    // If the newest history entry went to Google Photos, deletion needs no local destination.
    const bool newestWentToGoogle = !m_historyRuns.isEmpty() && m_historyRuns.first().exportDestination ==
                                                                    ExportDestination::GooglePhotos;
    return newestWentToGoogle || !m_destinationURL.isEmpty();
}

void OrvaneViewModel::setCutoffOverride(std::optional<QDateTime> cutoff) {
    m_cutoffOverride = std::move(cutoff);
    markSettingsChanged();
    refreshDerivedValues();
}

OrvaneViewModel::DerivedValues OrvaneViewModel::derivedValues() const {
    return DerivedValues{
        .ageLabel = ageLabel(),
        .cutoffDaysBack = m_cutoffOverride ? 0 : daysBack(ageYears()),
        .cutoffOverride = m_cutoffOverride,
        .destinationLabel = destinationLabel(),
        .canExport = canExport(),
        .canDelete = canDelete(),
    };
}

void OrvaneViewModel::watchDerivedValueInputs() {
    for (auto changed : {&OrvaneViewModel::sliderValueChanged, &OrvaneViewModel::phaseChanged,
                         &OrvaneViewModel::exportDestinationChanged, &OrvaneViewModel::destinationURLChanged,
                         &OrvaneViewModel::statsChanged, &OrvaneViewModel::localOnlyChanged,
                         &OrvaneViewModel::exportVerifiedChanged, &OrvaneViewModel::historyRunsChanged,
                         &OrvaneViewModel::settingsChangedAfterScanChanged})
        connect(this, changed, this, &OrvaneViewModel::refreshDerivedValues);
}

// Whoever changes a rule (a control, the accessibility bus, a test), the results are
// marked stale at once.
void OrvaneViewModel::watchRules() {
    for (auto changed : {&OrvaneViewModel::sliderValueChanged, &OrvaneViewModel::skipFavouritesChanged,
                         &OrvaneViewModel::protectAllAlbumsChanged, &OrvaneViewModel::albumsToSkipChanged,
                         &OrvaneViewModel::videosOnlyChanged, &OrvaneViewModel::photosOnlyChanged,
                         &OrvaneViewModel::localOnlyChanged})
        connect(this, changed, this, &OrvaneViewModel::markSettingsChanged);
}

void OrvaneViewModel::refreshDerivedValues() {
    // The new values are swapped in. A signal is emitted only for the properties whose values
    // actually changed.
    const DerivedValues before = std::exchange(m_derived, derivedValues());
    if (m_derived.ageLabel != before.ageLabel)
        Q_EMIT ageLabelChanged();
    if (m_derived.cutoffDaysBack != before.cutoffDaysBack ||
        m_derived.cutoffOverride != before.cutoffOverride)
        Q_EMIT cutoffDateChanged();
    if (m_derived.destinationLabel != before.destinationLabel)
        Q_EMIT destinationLabelChanged();
    if (m_derived.canExport != before.canExport)
        Q_EMIT canExportChanged();
    if (m_derived.canDelete != before.canDelete)
        Q_EMIT canDeleteChanged();
}

// --- Small operations -------------------------------------------------------------

ScanSettings OrvaneViewModel::currentScanSettings() const {
    ScanSettings settings;
    settings.cutoffDate = cutoffDate();
    settings.skipFavourites = m_skipFavourites;
    settings.protectAllAlbums = m_protectAllAlbums;
    settings.albumsToSkip = m_albumsToSkip;
    settings.videosOnly = m_videosOnly;
    settings.photosOnly = m_photosOnly;
    settings.localOnly = m_localOnly;
    settings.ageLabel = ageLabel();
    return settings;
}

std::optional<ScanSettings> OrvaneViewModel::scannedSettings() const {
    if (!m_scannedRules)
        return std::nullopt;
    return m_scannedRules->settings;
}

bool OrvaneViewModel::rulesDifferFromScan() const {
    if (!m_scannedRules)
        return true;
    const ScanSettings &scanned = m_scannedRules->settings;
    return m_sliderValue != m_scannedRules->sliderValue ||
           m_cutoffOverride != m_scannedRules->cutoffOverride || m_skipFavourites != scanned.skipFavourites ||
           m_protectAllAlbums != scanned.protectAllAlbums || m_albumsToSkip != scanned.albumsToSkip ||
           m_videosOnly != scanned.videosOnly || m_photosOnly != scanned.photosOnly ||
           m_localOnly != scanned.localOnly;
}

bool OrvaneViewModel::reportRulesChangedSinceScan() {
    // Refuses when no scan has happened yet, as well as when the rules changed after it.
    if (m_scannedRules && !m_settingsChangedAfterScan)
        return false;
    appendLog(QStringLiteral("✗ The rules changed after the last scan — scan again first."), LogColour::Red);
    return true;
}

void OrvaneViewModel::markSettingsChanged() {
    // Rule changes during Idle or Running are ignored. Staleness is recomputed by comparing
    // against the scanned rules, so changing a rule and changing it back clears the mark.
    if (m_phase == AppPhase::Scanning || m_phase == AppPhase::Ready || m_phase == AppPhase::Done)
        setSettingsChangedAfterScan(rulesDifferFromScan());
}

void OrvaneViewModel::appendLog(const QString &text, LogColour colour) {
    appendLogWithDetail(text, colour, {});
}

void OrvaneViewModel::appendLogWithDetail(const QString &text, LogColour colour, const QString &detail) {
    const LogLine line{text, colour, detail};
    m_logLines.append(line);
    Q_EMIT logLineAppended(line);
    Q_EMIT logLinesChanged();
}

void OrvaneViewModel::cancel() {
    {
        // The flag is guarded because worker threads poll isCancelled. The UI flag below is set
        // separately on the calling thread.
        QMutexLocker lock(&m_cancelLock);
        m_isCancelled = true;
    }
    setIsCancelledUI(true);
    setProgressLabel(QStringLiteral("Stopping…"));
    setDownloadPhase(false);
    setBatchPhase(false);
    setUploadPhase(false);
    // Only a running export process is terminated. Other stages notice the flag themselves.
    if (exportProcess && exportProcess->state() != QProcess::NotRunning)
        exportProcess->terminate();
}

void OrvaneViewModel::onStopRequested(QObject *receiver, std::function<void()> callback) {
    // The connection is tied to the receiver, so it ends when the receiver is destroyed. The
    // callback runs only when the change turns cancellation on, not when clearCancellation turns
    // it off.
    QObject::connect(this, &OrvaneViewModel::isCancelledUIChanged, receiver,
                     [this, callback = std::move(callback)] {
                         if (isCancelled())
                             callback();
                     });
}

bool OrvaneViewModel::isCancelled() const {
    QMutexLocker lock(&m_cancelLock);
    return m_isCancelled;
}

void OrvaneViewModel::clearCancellation() {
    {
        QMutexLocker lock(&m_cancelLock);
        m_isCancelled = false;
    }
    setIsCancelledUI(false);
}

// --- Destination ------------------------------------------------------------------

void OrvaneViewModel::restoreDestination() {
    Preferences prefs;
    const QVariant stored = prefs.value(PreferenceKeys::destinationBookmark);
    if (!stored.isValid())
        return;
    const std::optional<QString> folder = FolderReference::resolve(stored.toByteArray());
    // A stored reference that no longer resolves is deleted, so it is not retried at the next
    // start.
    if (!folder) {
        prefs.remove(PreferenceKeys::destinationBookmark);
        return;
    }
    setDestinationURL(QUrl::fromLocalFile(*folder));
    destinationURLForDeinit = m_destinationURL;
}

void OrvaneViewModel::chooseDestination() {
    if (!m_services.folderPicker)
        return;
    const std::optional<QString> folder = m_services.folderPicker->chooseFolder(
        QStringLiteral("Select Destination"), m_destinationURL.toLocalFile());
    if (!folder || folder->isEmpty())
        return;
    setDestinationFolder(*folder);
}

void OrvaneViewModel::setDestinationFolder(const QString &folder) {
    // Stored as an absolute path so that a relative folder means the same place later. A folder
    // reference is persisted for restoreDestination to resolve at the next start.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath());
    setDestinationURL(url);
    destinationURLForDeinit = url;
    Preferences().setValue(PreferenceKeys::destinationBookmark, FolderReference::create(url.toLocalFile()));
}
