/*
 * Validates a parsed export command against the file system before any work starts, and locates
 * the photo library bundle to read. checkCommand tests in a fixed order and returns the first
 * failure. It first checks for a missing DEST, library or UUID file, then an existing export
 * database that fails isExportDatabase, then both templates. All of these are usage errors with
 * code 2 and domain export. The last check, a DEST that is not a folder, gives code 1.
 */
#include "CommandChecks.h"

#include "ExportNaming.h"
#include "ExportStateDb.h"

#include <QDir>
#include <QFileInfo>

namespace {

Error usage(const QString &message) {
    return Error(message, 2, QStringLiteral("export"));
}

Error missingPath(const QString &parameter, const QString &path) {
    return usage(QStringLiteral("Invalid value for %1: Path '%2' does not exist.").arg(parameter, path));
}

} // namespace

Status checkCommand(const ExportCommand &command) {
    if (!QFileInfo::exists(command.dest))
        return missingPath(QStringLiteral("'DEST'"), command.dest);
    if (command.library && !QFileInfo::exists(*command.library))
        return missingPath(QStringLiteral("'--library' / '--db'"), *command.library);
    if (command.uuidFile && !QFileInfo::exists(*command.uuidFile))
        return missingPath(QStringLiteral("'--uuid-from-file'"), *command.uuidFile);
    // A missing export database is accepted; only a file that already exists must be one.
    if (QFileInfo::exists(command.exportDb) && !ExportStateDb::isExportDatabase(command.exportDb))
        return usage(
            QStringLiteral("Invalid value for '--exportdb': '%1' exists but is not a valid osxphotos "
                           "export database.")
                .arg(command.exportDb));
    if (Status valid = ExportNaming::checkTemplate(QStringLiteral("--directory"), command.directoryTemplate);
        !valid)
        return usage(valid.error().message);
    if (Status valid = ExportNaming::checkTemplate(QStringLiteral("--filename"), command.filenameTemplate);
        !valid)
        return usage(valid.error().message);
    if (!QFileInfo(command.dest).isDir())
        return Error(QStringLiteral("DEST %1 must be valid path").arg(command.dest), 1);
    return {};
}

std::optional<QString> libraryBundle(const ExportCommand &command) {
    if (command.library) {
        const QFileInfo given(*command.library);
        // A file inside a folder named database counts as the library's database file, so
        // /x/L.photoslibrary/database/photos.db yields /x/L.photoslibrary. Any other path is
        // returned unchanged, without checking that it exists.
        const bool databaseFile =
            given.isFile() && QFileInfo(given.path()).fileName() == QLatin1String("database");
        return databaseFile ? QFileInfo(given.path()).path() : *command.library;
    }
    const QString standard = QDir::homePath() + QStringLiteral("/Pictures/Photos Library.photoslibrary");
    if (QFileInfo(standard).isDir())
        return standard;
    return std::nullopt;
}
