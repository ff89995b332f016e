// The Google Photos steps of an export run: the temporary folder that takes the
// destination's place, and the upload of that folder once the export is done.

#include "engine/AssetResources.h"
#include "engine/OrvaneViewModel.h"
#include "engine/RemainingTime.h"
#include "export/ExportTemporaryFolder.h"
#include "google/GoogleOAuthManager.h"
#include "google/GooglePhotosUploadDB.h"
#include "google/GooglePhotosUploader.h"
#include "platform/AppPaths.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace {

// The asset of each exported file: the export tool's own rows of this run, and the
// originals' file names where a name belongs to one eligible asset only.
UploadAssetMap uploadAssetMap(OrvaneViewModel &engine) {
    UploadAssetMap map;
    for (auto it = engine.exportedFileAssets.cbegin(); it != engine.exportedFileAssets.cend(); ++it)
        map.addFile(QFileInfo(it.key()).absoluteFilePath(), it.value());
    QSet<QString> sharedNames;
    for (const PhotoAsset &asset : engine.eligibleAssets) {
        const QList<AssetResource> resources = engine.library().resources(asset);
        const AssetResource *original = mainResource(asset, resources);
        if (original && !map.addOriginalName(original->originalFilename, assetUUID(asset.localIdentifier)))
            sharedNames.insert(original->originalFilename);
    }
    for (const QString &name : sharedNames)
        map.removeOriginalName(name);
    return map;
}

QString googleSummary(const UploadOutcome &outcome) {
    QStringList parts;
    if (outcome.uploaded >= 1)
        parts.append(QStringLiteral("%1 uploaded").arg(outcome.uploaded));
    if (outcome.skipped >= 1)
        parts.append(QStringLiteral("%1 already in Google Photos").arg(outcome.skipped));
    if (outcome.failed >= 1)
        parts.append(QStringLiteral("%1 failed").arg(outcome.failed));
    // A run where files failed does not read as a success.
    const QString mark = outcome.failed >= 1 ? QStringLiteral("⚠ ") : QStringLiteral("✓ ");
    return mark + QStringLiteral("Google Photos: ") + parts.join(QStringLiteral(", "));
}

// Names the temporary folder of the Google run under way, so that the next run can
// remove it when this one could not. Other runs' folders in the shared temporary folder
// are never touched.
QString googleExportFolderNote() {
    return AppPaths::dataDirectory() + QStringLiteral("/google-export-folder");
}

void removeGoogleExportFolder(const QString &path) {
    if (QFileInfo(path).fileName().startsWith(QLatin1String("OrvaneGoogleExport-")))
        QDir(path).removeRecursively();
    QFile::remove(googleExportFolderNote());
}

} // namespace

GoogleOAuthManager &OrvaneViewModel::googleOAuth() const {
    return m_services.googleOAuth ? *m_services.googleOAuth : GoogleOAuthManager::shared();
}

void OrvaneViewModel::createGoogleExportFolder() {
    // The copies of a run that was killed or lost its window before it could remove them.
    QFile note(googleExportFolderNote());
    if (note.open(QIODevice::ReadOnly))
        removeGoogleExportFolder(QString::fromUtf8(note.readAll()));
    const QString name =
        QStringLiteral("OrvaneGoogleExport-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = QDir(exportTemporaryDirectory()).filePath(name);
    // The shared temporary folder is readable by everyone; the user's photos are not.
    QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppPaths::ensureDataDirectory();
    SafeFile::writeAtomically(googleExportFolderNote(), path.toUtf8());
    setDestinationURL(QUrl::fromLocalFile(path));
    destinationURLForDeinit = m_destinationURL;
}

void OrvaneViewModel::discardGoogleExportFolder() {
    removeGoogleExportFolder(m_destinationURL.toLocalFile());
    setDestinationURL(QUrl());
    destinationURLForDeinit = QUrl();
}

QCoro::Task<UploadOutcome> OrvaneViewModel::googleHandOff() {
    QPointer<OrvaneViewModel> self(this);
    setProgressLabel(QStringLiteral("Uploading to Google Photos…"));
    appendLog(QStringLiteral("Starting Google Photos upload…"), LogColour::Secondary);
    setUploadPhase(true);
    setUploadedCount(0);
    setUploadTotalCount(0);
    setGoogleSkippedCount(0);
    setUploadCurrentFile({});
    setUploadSpeedLabel({});
    setUploadETALabel({});
    setProgress(0);
    QElapsedTimer started;
    started.start();

    const QString folder = m_destinationURL.toLocalFile();
    const auto progress = [this, &started](qint64 uploaded, qint64 skipped, qint64 total,
                                           const QString &fileName) {
        setUploadedCount(uploaded);
        setGoogleSkippedCount(skipped);
        setUploadTotalCount(total);
        setUploadCurrentFile(fileName);
        const qint64 done = uploaded + skipped;
        setProgress(total < 1 ? 0.0 : double(done) / double(total));
        const double elapsed = started.nsecsElapsed() / 1e9;
        if (elapsed > 1.0 && done >= 1) {
            const double rate = done / elapsed;
            const qint64 remaining = total - done;
            setUploadSpeedLabel(filesPerSecondText(rate));
            setUploadETALabel(remaining >= 1 ? remainingTimeText(remaining / rate) : QString());
        }
    };
    GooglePhotosUploader uploader(googleUploadDB());
    const UploadOutcome outcome =
        co_await uploader.uploadFolder(folder, uploadAssetMap(*this), googleOAuth(), progress, self);
    if (!self)
        co_return outcome;

    setUploadPhase(false);
    appendLog(googleSummary(outcome), outcome.failed == 0 && outcome.uploaded + outcome.skipped >= 1
                                          ? LogColour::Green
                                          : LogColour::Orange);
    discardGoogleExportFolder();
    appendLog(QStringLiteral("Temp folder cleaned up"), LogColour::Secondary);
    setProgressLabel(QStringLiteral("Upload to Google Photos complete"));
    co_return outcome;
}
