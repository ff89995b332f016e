/*
 * Sets up a throwaway folder for one run of an export tool, starts the tool there and reads back
 * what it left. All paths hang off the QTemporaryDir root, so each workspace is separate and is
 * removed together with the object. arguments() reuses the app's own command builder, and
 * uuidFileSelection() must write the UUID list before run() is given its result. run() collects
 * stdout line by line while the process runs, and the readers then open the report JSON and the
 * export database's export_data and history tables.
 */
#include "StandinWorkspace.h"

#include "export/OsxphotosCommand.h"
#include "platform/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QtTest>

QString standinBinary() {
    return QStringLiteral(ORVANE_BIN_DIR "/osxphotos-standin");
}

StandinWorkspace::StandinWorkspace(bool skipEdited)
    : skipEdited(skipEdited) {
    // The export database is placed under engine/, so that folder must exist before the tool runs.
    QDir().mkpath(dest());
    QDir().mkpath(root() + QStringLiteral("/engine"));
}

// The runner's own command line, so the stand-in is tested with what it is sent.
QStringList StandinWorkspace::arguments(const QStringList &selection) const {
    OsxphotosCommand command;
    command.destinationPath = dest();
    command.reportPath = report();
    command.exportStatePath = exportDb();
    command.skipEdited = skipEdited;
    // The library option is passed only when a path was set; otherwise the command's default is
    // kept.
    if (!library.isEmpty())
        command.libraryPath = library;
    // The selection goes last, after every option the runner writes.
    return command.arguments() + selection;
}

QStringList StandinWorkspace::uuidFileSelection(const QStringList &lines) const {
    QFile file(uuidFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning() << "cannot write" << uuidFile();
    // Lines are joined with no final newline, so {"A","B"} writes "A\nB".
    file.write(lines.join(QLatin1Char('\n')).toUtf8());
    return {QStringLiteral("--uuid-from-file"), uuidFile()};
}

StandinResult StandinWorkspace::run(const QStringList &arguments,
                                    const std::function<void(QProcess &, const QString &)> &onLine) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Fixes the tool's locale to UTF-8, to match the fromUtf8 decoding of both streams below.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(root());
    // Standard input reads as empty, so a tool that asks for input gets end-of-file instead of
    // waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    StandinResult result;
    QByteArray pending;
    // Output arrives in chunks that can split a line, so each chunk is buffered and only complete
    // lines are emitted. For example, "a\nb" emits "a" and keeps "b" until its newline comes.
    // onLine runs while the process is still going, which lets it signal the process.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            result.out.append(line);
            if (onLine)
                onLine(process, line);
        }
    });
    process.start(program, arguments);
    // Waits at most 300000 ms, which is five minutes. On a timeout it only warns and still gathers
    // whatever was printed.
    if (!process.waitForFinished(300000))
        qWarning() << program << "did not finish";
    // Picks up output not yet delivered by the signal, and keeps a last line that has no newline.
    pending += process.readAllStandardOutput();
    if (!pending.isEmpty())
        result.out.append(QString::fromUtf8(pending));
    // Splitting leaves an empty last element when stderr ends in a newline, and that element is
    // dropped. Empty stderr therefore gives an empty list.
    result.err = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
    if (!result.err.isEmpty() && result.err.constLast().isEmpty())
        result.err.removeLast();
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    return result;
}

QByteArray StandinWorkspace::reportText() const {
    QFile file(report());
    // A missing or unreadable report gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonArray StandinWorkspace::reportRows() const {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reportText(), &error);
    // qFail records the failure without leaving this function, so an empty array is returned
    // afterward.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        QTest::qFail("the report is not a JSON array", __FILE__, __LINE__);
    return document.array();
}

QList<ExportDataRow> StandinWorkspace::exportRows() const {
    QList<ExportDataRow> rows;
    // If the database cannot be opened or the query cannot be prepared, the result is an empty
    // list rather than a failure.
    Result<SqliteDatabase> db = SqliteDatabase::open(SqliteDatabase::fileUri(exportDb()), true);
    if (!db)
        return rows;
    Result<SqliteStatement> query =
        db.value().prepare(u"SELECT filepath, filepath_normalized, uuid, src_size, dest_mode, dest_size, "
                           u"dest_mtime FROM export_data "
                           u"ORDER BY id");
    if (!query)
        return rows;
    while (query.value().step()) {
        const SqliteStatement &row = query.value();
        // NULL integer columns become -1, matching the struct's defaults.
        rows.append(ExportDataRow{row.text(0), row.text(1), row.text(2), row.optionalInt64(3).value_or(-1),
                                  row.optionalInt64(4).value_or(-1), row.optionalInt64(5).value_or(-1),
                                  row.optionalInt64(6).value_or(-1)});
    }
    return rows;
}

QStringList StandinWorkspace::history() const {
    QStringList entries;
    Result<SqliteDatabase> db = SqliteDatabase::open(SqliteDatabase::fileUri(exportDb()), true);
    if (!db)
        return entries;
    Result<SqliteStatement> query = db.value().prepare(
        u"SELECT p.filepath_normalized, h.action FROM history h JOIN history_path p ON p.id = h.filepath_id "
        u"ORDER BY h.id");
    if (!query)
        return entries;
    // One entry per history row, with the path and action joined by a space, in history id order.
    while (query.value().step())
        entries.append(query.value().text(0) + QLatin1Char(' ') + query.value().text(1));
    return entries;
}
