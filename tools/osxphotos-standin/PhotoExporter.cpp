/*
 * Exports one photo's files into a dated folder of the destination. exportPhoto handles the
 * original, then its RAW, then the edited rendering, and exportFile decides for each whether it is
 * missing, up to date, new or to be replaced. Each copy is bracketed by startWrite and finishWrite
 * in the export database, and every outcome adds a history entry. Rows collect in a PhotoFiles and
 * reach the report only when the whole photo succeeds.
 */
#include "PhotoExporter.h"

#include "DestinationName.h"
#include "ExportNaming.h"
#include "FileCopy.h"
#include "FileSignature.h"
#include "Interruption.h"
#include "IsoTime.h"
#include "OsError.h"
#include "ToolOutput.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// An empty path means the library has no file, such as an edit with no rendering.
bool isFileOnDisk(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

PhotoExporter::PhotoExporter(QString destination, ExportStateDb &db, ExportReport &report, bool skipEdited)
    : m_destination(std::move(destination))
    , m_db(db)
    , m_report(report)
    , m_skipEdited(skipEdited) {}

QString PhotoExporter::absolute(const QString &relativePath) const {
    return m_destination + QLatin1Char('/') + relativePath;
}

Status PhotoExporter::exportPhoto(const SourcePhoto &photo, int number, int count) {
    // One arg() call: a "%3" in a file name must stay text.
    ToolOutput::verbose(
        QStringLiteral("Exporting %1 (%2) (%3/%4)")
            .arg(photo.originalName, photo.libraryFileName, QString::number(number), QString::number(count)));
    // This runs before anything can fail, so a photo whose folder or name fails is still counted.
    ++m_totals.photos;
    PhotoFiles files;
    // The original and the RAW share this timestamp; the edit takes its own.
    files.datetime = IsoTime::localNow();

    const QString folder = ExportNaming::folder(photo.createdWallClock);
    std::error_code failure;
    std::filesystem::create_directories(QFile::encodeName(absolute(folder)).toStdString(), failure);
    if (failure)
        return osError(failure.value(), absolute(folder));

    const QString name = ExportNaming::fileName(photo.originalName);
    const Result<QString> main = destinationName(m_db, m_destination, folder, name, photo.uuid);
    if (!main)
        return main.error();
    if (Status done = exportFile(photo, photo.originalPath, *main, FileRole::Original, files); !done)
        return done;
    if (photo.raw) {
        // The RAW is named from the file name the original actually got, so the pair keeps one
        // stem.
        const QString rawName = ExportNaming::rawFileName(QFileInfo(*main).fileName(), photo.raw->suffix);
        const Result<QString> raw = destinationName(m_db, m_destination, folder, rawName, photo.uuid);
        if (!raw)
            return raw.error();
        if (Status done = exportFile(photo, photo.raw->path, *raw, FileRole::Raw, files); !done)
            return done;
    }
    printWritten(files);
    if (photo.edited && !m_skipEdited) {
        if (Status done = exportEditedVersion(photo, folder, name, files.rows); !done)
            return done;
    }
    // Rows reach the report only here, so an earlier return leaves the whole photo out.
    return m_report.append(files.rows);
}

// The edit's rendering, named after the original's name (not its copy's, which may carry
// a collision number), with the extension of the photo's type.
Status PhotoExporter::exportEditedVersion(const SourcePhoto &photo, const QString &folder,
                                          const QString &name, QList<ReportRow> &rows) {
    ToolOutput::verbose(
        QStringLiteral("Exporting edited version of %1 (%2)").arg(photo.originalName, photo.libraryFileName));
    PhotoFiles files;
    files.datetime = IsoTime::localNow();
    // For example, an original named "IMG_0001.JPG" with a jpeg rendering becomes
    // "IMG_0001_edited.jpeg".
    const QString editedName =
        ExportNaming::stem(name) + QStringLiteral("_edited.") + photo.edited->extension;
    const Result<QString> edited = destinationName(m_db, m_destination, folder, editedName, photo.uuid);
    if (!edited)
        return edited.error();
    if (Status done = exportFile(photo, photo.edited->path, *edited, FileRole::Edited, files); !done)
        return done;
    printWritten(files);
    // The edit's rows join the caller's, so the report gets them together with the original's.
    rows += files.rows;
    return {};
}

void PhotoExporter::printWritten(const PhotoFiles &files) {
    for (const QString &path : std::as_const(files.newFiles))
        ToolOutput::verbose(QStringLiteral("Exported new file %1").arg(path));
    for (const QString &path : std::as_const(files.updatedFiles))
        ToolOutput::verbose(QStringLiteral("Exported updated file %1").arg(path));
    for (const QString &path : std::as_const(files.skippedFiles))
        ToolOutput::verbose(QStringLiteral("Skipped up to date file %1").arg(path));
}

Status PhotoExporter::exportFile(const SourcePhoto &photo, const QString &source, const QString &relativePath,
                                 FileRole role, PhotoFiles &files) {
    const QString target = absolute(relativePath);
    ReportRow row;
    row.datetime = files.datetime;
    row.filename = target;

    // A missing source is never copied and gets no write record in the database, only a history
    // entry.
    if (!isFileOnDisk(source)) {
        const QString line = role == FileRole::Raw ? QStringLiteral("Skipping missing raw photo for %1 (%2)")
                             : role == FileRole::Edited
                                 ? QStringLiteral("Skipping missing edited photo %1 (%2)")
                                 : QStringLiteral("Skipping missing original photo %1 (%2)");
        ToolOutput::verbose(line.arg(photo.originalName, photo.uuid));
        ++m_totals.missing;
        row.missing = true;
        files.rows.append(row);
        return m_db.addHistory(relativePath, photo.uuid, QStringLiteral("missing"));
    }

    const std::optional<ExportRecord> record = m_db.record(relativePath);
    // A record at this path counts only when its UUID is this photo's; another photo's file is
    // never skipped or replaced.
    const bool ours = record && record->uuid == photo.uuid;
    const std::optional<FileSignature> existing = fileSignature(target);
    const std::optional<FileSignature> sourceSignature = fileSignature(source);
    // An edit is also copied again when its rendering changed since (originals never are).
    const bool sourceChanged = role == FileRole::Edited && ours && record->source != sourceSignature;
    // The file is up to date when this photo wrote it and its type, size and whole-second mtime
    // still match the record. A file whose size changed since then is copied again.
    if (ours && existing && record->dest == existing && !sourceChanged) {
        ++m_totals.skipped;
        row.skipped = true;
        files.rows.append(row);
        files.skippedFiles.append(target);
        return m_db.addHistory(relativePath, photo.uuid, QStringLiteral("skip"));
    }
    // Only a file this photo wrote earlier is replaced; anything else in the way
    // (something that appeared since the name was chosen) makes the copy fail.
    const bool replacing = ours && existing;

    // The database records the write before the copy starts; a failed copy never reaches
    // finishWrite.
    if (Status started = m_db.startWrite(relativePath, photo.uuid, sourceSignature.value_or(FileSignature{}));
        !started)
        return started;
    const Status copied =
        replacing ? FileCopy::copyReplacing(source, target) : FileCopy::copyNew(source, target);
    if (!copied) {
        // After Ctrl-C the failure ends the run instead of becoming an error row.
        if (Interruption::requested())
            return copied;
        const QString name = QFileInfo(target).fileName();
        ToolOutput::echo(QStringLiteral("Error exporting photo (%1: %2) as %3: %4")
                             .arg(photo.uuid, photo.originalName, name, copied.error().message));
        ++m_totals.errors;
        ReportRow error;
        error.datetime = files.datetime;
        // The error row names the destination root plus the bare file name, not the path inside
        // the dated folder.
        error.filename = m_destination + QLatin1Char('/') + name;
        error.error = copied.error().message;
        files.rows.append(error);
        return {};
    }
    // The recorded signature is read back from the copy, so the skip check on the next run
    // compares against it.
    const std::optional<FileSignature> written = fileSignature(target);
    if (Status finished = m_db.finishWrite(relativePath, written.value_or(FileSignature{})); !finished)
        return finished;

    ToolOutput::verbose(QStringLiteral("Exported %1 to %2").arg(photo.originalName, target));
    row.exported = true;
    if (replacing) {
        ++m_totals.updated;
        row.updated = true;
        files.updatedFiles.append(target);
    } else {
        ++m_totals.exported;
        row.isNew = true;
        files.newFiles.append(target);
    }
    files.rows.append(row);
    // An update is labelled by its cause: a changed rendering for an edit, otherwise a destination
    // that no longer matches its record.
    return m_db.addHistory(relativePath, photo.uuid,
                           !replacing      ? QStringLiteral("new")
                           : sourceChanged ? QStringLiteral("update: EDITED_SIG_DIFFERENT")
                                           : QStringLiteral("update: DEST_SIG_DIFFERENT"));
}
