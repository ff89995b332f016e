#include "google/GoogleExportFolder.h"

#include "platform/AppPaths.h"
#include "platform/ExportTemporaryFolder.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <tuple>

namespace {

// Names the temporary folder of the Google run under way, so that the next run can
// remove it when this one could not. Other runs' folders in the shared temporary folder
// are never touched.
QString googleExportFolderNote() {
    return AppPaths::dataDirectory() + QStringLiteral("/google-export-folder");
}

} // namespace

QString createGoogleExportFolder() {
    QFile note(googleExportFolderNote());
    if (note.open(QIODevice::ReadOnly))
        removeGoogleExportFolder(QString::fromUtf8(note.readAll()));
    const QString name =
        QStringLiteral("OrvaneGoogleExport-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = QDir(exportTemporaryDirectory()).filePath(name);
    // The shared temporary folder is readable by everyone; the user's photos are not.
    QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppPaths::ensureDataDirectory();
    // Without the note only a later clean-up is lost; the run itself goes on.
    std::ignore = SafeFile::writeAtomically(googleExportFolderNote(), path.toUtf8());
    return path;
}

void removeGoogleExportFolder(const QString &path) {
    if (QFileInfo(path).fileName().startsWith(QLatin1String("OrvaneGoogleExport-")))
        QDir(path).removeRecursively();
    QFile::remove(googleExportFolderNote());
}
