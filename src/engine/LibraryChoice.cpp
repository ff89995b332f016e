// Which Photos library the engine reads: the configured one at start, or one the user
// picks later, switched to without a restart.
#include "engine/LibraryLocation.h"
#include "engine/OrvaneViewModel.h"
#include "platform/AppPaths.h"
#include "platform/FolderPicker.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFileInfo>

#include <tuple>

void OrvaneViewModel::openConfiguredPhotosLibrary() {
    if (const Status busy = refuseLibraryChangeWhileBusy(); !busy) {
        appendLog(QStringLiteral("✗ ") + busy.error().message, LogColour::Red);
        return;
    }
    const Result<QString> path = ::photosLibraryPath();
    if (!path) {
        // With none named, the command line's hints mean nothing in the window.
        const QString named = namedPhotosLibraryPath();
        closePhotosLibrary(named, named.isEmpty() ? QStringLiteral("no Photos library found in Pictures; "
                                                                   "choose one with Choose Library")
                                                  : path.error().message);
        return;
    }
    openPhotosLibrary(*path);
}

void OrvaneViewModel::choosePhotosLibrary() {
    if (!m_services.folderPicker)
        return;
    if (const Status busy = refuseLibraryChangeWhileBusy(); !busy) {
        appendLog(QStringLiteral("✗ ") + busy.error().message, LogColour::Red);
        return;
    }
    const std::optional<QString> folder = m_services.folderPicker->chooseFolder(
        QStringLiteral("Choose Library"), m_library ? QFileInfo(m_library->bundlePath()).path() : QString());
    if (!folder || folder->isEmpty())
        return;
    // A refusal is shown through libraryProblem.
    std::ignore = usePhotosLibrary(*folder);
}

Status OrvaneViewModel::usePhotosLibrary(const QString &path) {
    if (const Status busy = refuseLibraryChangeWhileBusy(); !busy)
        return busy;
    const QString bundle = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (const Status isBundle = checkPhotosLibraryBundle(bundle); !isBundle) {
        closePhotosLibrary(bundle, isBundle.error().message);
        return isBundle;
    }
    Preferences().setValue(PreferenceKeys::photosLibraryPath, bundle);
    openPhotosLibrary(bundle);
    return {};
}

// A running job reads the library it started with until it ends.
Status OrvaneViewModel::refuseLibraryChangeWhileBusy() const {
    if (m_phase == AppPhase::Scanning || m_phase == AppPhase::Running)
        return Error(
            QStringLiteral("The Photos library cannot change while a scan, export or deletion runs."));
    return {};
}

void OrvaneViewModel::openPhotosLibrary(const QString &bundle) {
    forgetLibraryResults();
    m_ownedLibrary = std::make_unique<PhotosLibraryReader>(bundle, AppPaths::dataDirectory());
    m_library = m_ownedLibrary.get();
    setPhotosLibraryPath(bundle);
    setLibraryProblem(QString());
    refreshDerivedValues();
    appendLog(QStringLiteral("Photos library: ") + bundle, LogColour::Secondary);
    recountInterruptedDeletions();
}

void OrvaneViewModel::closePhotosLibrary(const QString &path, const QString &problem) {
    forgetLibraryResults();
    m_library = nullptr;
    m_ownedLibrary.reset();
    setPhotosLibraryPath(path);
    setLibraryProblem(problem);
    refreshDerivedValues();
}

// What the last scan found belongs to the library it read, and so do the albums.
void OrvaneViewModel::forgetLibraryResults() {
    clearScanResults();
    setPhase(AppPhase::Idle);
    setAvailableAlbums({});
    setAlbumsToSkip({});
    setShowAlbumPicker(false);
    m_authorization = {};
}

bool OrvaneViewModel::reportMissingLibrary() {
    if (m_library)
        return false;
    appendLog(QStringLiteral("✗ ") + m_libraryProblem, LogColour::Red);
    return true;
}
