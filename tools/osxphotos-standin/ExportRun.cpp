/*
 * Drives a whole export from the first verbose line to the exit code. execute runs fixed steps in
 * order: header and path warnings, the report, the state database, the optional UUID file, the
 * library and its tables, and photo selection. It then makes one PhotoExporter call per photo,
 * does one file-system sync, and prints totals before closing the report. Any failure ends through
 * crash and a pending interruption through abort. Both close the report first so it still ends in
 * "]", and both print the lock-file line only once m_exportStarted is set.
 */
#include "ExportRun.h"

#include "CrashReport.h"
#include "FileCopy.h"
#include "Interruption.h"
#include "LibraryPhotos.h"
#include "LibraryStages.h"
#include "PhotoExporter.h"
#include "ToolOutput.h"
#include "UuidFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/utsname.h>
#include <tuple>
#include <utility>

namespace {

// Path.resolve() of a file that may not exist yet: its folder resolved, its name kept.
QString resolvedFilePath(const QString &path) {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // A folder that does not exist has an empty canonical path, so the whole path is then only
    // made absolute and cleaned, with no symlinks resolved.
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + QLatin1Char('/') + info.fileName();
}

QString platformName() {
    struct utsname name {};
    // If uname fails only the bare system name is used; otherwise sysname, release and machine are
    // joined by hyphens.
    if (::uname(&name) != 0)
        return QStringLiteral("Linux");
    return QStringLiteral("%1-%2-%3")
        .arg(QString::fromLocal8Bit(name.sysname), QString::fromLocal8Bit(name.release),
             QString::fromLocal8Bit(name.machine));
}

QString elapsedText(qint64 milliseconds) {
    // Adding 500 rounds to the nearest second: 3723499 ms gives 3723 s, printed 1:02:03; hours are
    // not zero-padded.
    const qint64 seconds = (milliseconds + 500) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString photoCount(int count) {
    // Only a count of exactly one is singular: 0 gives "0 photos".
    return QString::number(count) + (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
}

// What osxphotos shows when its export database cannot be opened (it retries,
// then gives up with the retry library's error).
const QString databaseFailure =
    QStringLiteral("RetryError[<Future at 0x7f0c2d9e5a50 state=finished raised OperationalError>]");

} // namespace

// m_destination reads m_command.dest after m_command was moved in, which relies on m_command being
// declared first; a destination that does not exist yields an empty m_destination.
ExportRun::ExportRun(ExportCommand command, QString libraryPath, QString dataDirectory)
    : m_command(std::move(command))
    , m_library(std::move(libraryPath))
    , m_dataDirectory(std::move(dataDirectory))
    , m_destination(QFileInfo(m_command.dest).canonicalFilePath()) {}

void ExportRun::printHeader() const {
    ToolOutput::verbose(QStringLiteral("osxphotos version: 0.67.10"));
    ToolOutput::verbose(QStringLiteral("Python version: none (osxphotos-standin)"));
    ToolOutput::verbose(QStringLiteral("Platform: ") + platformName());
    ToolOutput::verbose(QStringLiteral("Verbose level: 1"));
}

void ExportRun::printWarnings() const {
    const QString database = resolvedFilePath(m_command.exportDb);
    // Both sides are resolved paths, so a relative or symlinked --exportdb inside the destination
    // does not warn.
    if (QFileInfo(database).path() != m_destination)
        ToolOutput::toStderr(
            QStringLiteral(
                "Warning: export database '%1' is in a different directory than export destination '%2'")
                .arg(database, m_destination));
    if (QFileInfo::exists(m_destination + QStringLiteral("/.osxphotos_export.db")))
        ToolOutput::toStderr(
            QStringLiteral(
                "Warning: export database is '%1' but found '.osxphotos_export.db' in %2; using '%1'")
                .arg(m_command.exportDb, m_command.dest));
}

int ExportRun::execute() {
    printHeader();
    printWarnings();
    // The report is opened, and any earlier one truncated, before anything else can fail, so every
    // later crash leaves a report closed with "]".
    if (Status opened = m_report.open(m_command.report); !opened)
        return crash(opened.error().message);

    Result<ExportStateDb> db = ExportStateDb::open(m_command.exportDb);
    // Whatever the database error was, the same fixed message is reported.
    if (!db)
        return crash(databaseFailure);
    m_db.emplace(std::move(db.value()));
    ToolOutput::verbose(m_db->wasCreated()
                            ? QStringLiteral("Created export database %1").arg(m_command.exportDb)
                            : QStringLiteral("Using osxphotos export database: version %1 located at %2")
                                  .arg(QLatin1String(ExportStateDb::formatVersion), m_command.exportDb));

    QStringList fromFile;
    if (m_command.uuidFile) {
        Result<QStringList> read = readUuidFile(*m_command.uuidFile);
        if (!read)
            return crash(read.error().message);
        fromFile = std::move(read.value());
    }

    ToolOutput::verbose(QStringLiteral("Processing database %1/database/photos.db").arg(m_library));
    ToolOutput::verbose(QStringLiteral("Processing database %1/database/Photos.sqlite").arg(m_library));
    const Result<LibraryPhotos> library = loadLibraryPhotos(m_library, m_dataDirectory);
    if (!library)
        return crash(library.error().message);
    ToolOutput::verbose(QStringLiteral("Photos database version: 6000, %1.").arg(library->photosVersion));
    // A returned value is the name of a table the library lacks, and it becomes the crash message.
    if (const std::optional<QString> missing =
            readLibraryStages(m_library, library->tables, library->photosVersion))
        return crash(QStringLiteral("no such table: ") + *missing);
    ToolOutput::verbose(QStringLiteral("Done processing details from Photos library."));

    const QList<SourcePhoto> photos = selectPhotos(library->photos, fromFile, m_command.uuids);
    // With nothing selected the report is closed as an empty array and the run still exits with 0.
    if (photos.isEmpty()) {
        ToolOutput::echo(QStringLiteral("Did not find any photos to export"));
        if (Status closed = m_report.close(); !closed)
            return crash(closed.error().message);
        ToolOutput::echo(QStringLiteral("Wrote export report to %1").arg(m_command.report));
        return 0;
    }

    if (Interruption::requested())
        return abort();
    QElapsedTimer clock;
    clock.start();
    m_exportStarted = true;
    ToolOutput::echo(
        QStringLiteral("Exporting %1 to %2...").arg(photoCount(int(photos.size())), m_destination));
    PhotoExporter exporter(m_destination, *m_db, m_report, m_command.skipEdited);
    for (qsizetype i = 0; i < photos.size(); ++i) {
        if (Interruption::requested())
            return abort();
        // Photos are numbered from 1 for progress; a failure while an interruption is pending ends
        // as Ctrl-C with exit code 1, any other as a crash.
        if (Status done = exporter.exportPhoto(photos.at(i), int(i + 1), int(photos.size())); !done)
            return Interruption::requested() ? abort() : crash(done.error().message);
    }
    // Copies are not synced one by one; the run's end makes them all durable at once.
    FileCopy::syncFileSystem(m_destination);

    const ExportTotals &totals = exporter.totals();
    ToolOutput::echo(
        QStringLiteral("Processed: %1, exported: %2, updated: %3, skipped: %4, updated EXIF data: 0, "
                       "missing: %5, error: %6")
            .arg(photoCount(totals.photos))
            .arg(totals.exported)
            .arg(totals.updated)
            .arg(totals.skipped)
            .arg(totals.missing)
            .arg(totals.errors));
    ToolOutput::echo(QStringLiteral("Elapsed time: ") + elapsedText(clock.elapsed()));
    // Closing can still fail after every photo was copied, and the run then ends as a crash.
    if (Status closed = m_report.close(); !closed)
        return crash(closed.error().message);
    ToolOutput::echo(QStringLiteral("Wrote export report to %1").arg(m_command.report));
    ToolOutput::plain(QStringLiteral("Cleaning up lock files"));
    return 0;
}

// Only a report that is still open is closed, so one that failed to open, or was already closed,
// is not written to again.
void ExportRun::closeReport() {
    // On the way out after a failure: a report that cannot be closed adds nothing to say.
    if (m_report.isOpen())
        std::ignore = m_report.close();
}

int ExportRun::crash(const QString &message) {
    closeReport();
    // The exit code comes from reportCrash; the lock-file line follows the crash text.
    const int code = reportCrash(message);
    if (m_exportStarted)
        ToolOutput::plain(QStringLiteral("Cleaning up lock files"));
    return code;
}

int ExportRun::abort() {
    closeReport();
    // An empty line goes to stderr before "Aborted!", and the exit code is 1 whatever point the
    // run had reached.
    ToolOutput::toStderr(QString());
    ToolOutput::toStderr(QStringLiteral("Aborted!"));
    if (m_exportStarted)
        ToolOutput::plain(QStringLiteral("Cleaning up lock files"));
    return 1;
}
