/*
 * Keeps the export state in SQLite. open sets WAL journaling and NORMAL sync, then creates the
 * tables in a new file or checks an existing one for them. Each later statement runs and commits
 * by itself. Rows are keyed by normalizedExportPath, so all lookups and writes for one file meet
 * on the same row whatever its case or Unicode form. A copy is recorded in two steps, startWrite
 * before it and finishWrite after, and addHistory logs each action against a per-path history_path
 * row.
 */
#include "ExportStateDb.h"

#include "IsoTime.h"

#include <QFileInfo>
#include <QStringList>

#include <utility>

namespace {

// The statements of osxphotos' export database, version 9.1, that this exporter fills.
const QStringList &schema() {
    // Each statement uses IF NOT EXISTS, so running the list twice changes nothing; the UNIQUE
    // keys on filepath_normalized are what make the INSERT OR IGNORE statements below skip
    // duplicates.
    static const QStringList statements{
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS version (id INTEGER PRIMARY KEY, osxphotos TEXT, exportdb TEXT)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS export_data (id INTEGER PRIMARY KEY, filepath_normalized TEXT NOT "
            "NULL, "
            "filepath TEXT NOT NULL, uuid TEXT NOT NULL, src_mode INTEGER, src_size INTEGER, src_mtime REAL, "
            "dest_mode INTEGER, dest_size INTEGER, dest_mtime REAL, digest TEXT, exifdata JSON, "
            "export_options INTEGER, timestamp DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now')), "
            "error JSON, UNIQUE (filepath_normalized))"),
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS export_data_timestamp AFTER UPDATE ON export_data FOR EACH ROW "
            "BEGIN UPDATE export_data SET timestamp = strftime('%Y-%m-%d %H:%M:%f', 'now') "
            "WHERE id = old.id; END"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS history_path (id INTEGER PRIMARY KEY, "
                       "filepath_normalized TEXT NOT NULL, uuid TEXT NOT NULL)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_history_path_filepath_normalized "
                       "ON history_path (filepath_normalized)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS history (id INTEGER PRIMARY KEY, filepath_id INTEGER, "
            "datetime TEXT, action TEXT, diff TEXT, FOREIGN KEY(filepath_id) REFERENCES history_path(id))"),
    };
    return statements;
}

bool hasExportSchema(SqliteDatabase &db) {
    // Two marker columns decide: a file lacking either table or either column is not treated as an
    // export database.
    return db.columns(QStringLiteral("version")).contains(QStringLiteral("exportdb")) &&
           db.columns(QStringLiteral("export_data")).contains(QStringLiteral("filepath_normalized"));
}

Result<SqliteDatabase> openFile(const QString &path) {
    Result<SqliteDatabase> db = SqliteDatabase::open(SqliteDatabase::fileUri(path), true);
    if (!db)
        return db;
    // While another connection holds a lock, statements wait up to 10000 ms instead of failing at
    // once.
    if (Status set = db.value().exec(u"PRAGMA busy_timeout = 10000"); !set)
        return set.error();
    return db;
}

} // namespace

QString normalizedExportPath(const QString &relativePath) {
    // NFC first, then lower case: "IMG_0001.JPG" and "img_0001.jpg" share one key and so one row.
    return relativePath.normalized(QString::NormalizationForm_C).toLower();
}

bool ExportStateDb::isExportDatabase(const QString &path) {
    Result<SqliteDatabase> db = openFile(path);
    return db && hasExportSchema(db.value());
}

Result<ExportStateDb> ExportStateDb::open(const QString &path) {
    ExportStateDb state;
    // Checked before opening, because opening creates the file and it would then always exist.
    state.m_created = !QFileInfo::exists(path);
    Result<SqliteDatabase> db = openFile(path);
    if (!db)
        return db.error();
    state.m_db = std::move(db.value());
    // WAL with NORMAL sync, as osxphotos runs it: committed rows survive a kill.
    if (Status wal = state.m_db.exec(u"PRAGMA journal_mode = WAL"); !wal)
        return wal.error();
    if (Status sync = state.m_db.exec(u"PRAGMA synchronous = NORMAL"); !sync)
        return sync.error();
    if (state.m_created) {
        if (Status created = state.createSchema(); !created)
            return created.error();
    } else if (!hasExportSchema(state.m_db)) {
        // An existing file without the marker columns, an empty file included, is refused rather
        // than given a schema.
        return Error(QStringLiteral("%1 is not an osxphotos export database").arg(path));
    }
    return state;
}

Status ExportStateDb::createSchema() {
    // Only a newly created file gets the schema and a version row; an existing database keeps its
    // own.
    for (const QString &statement : schema())
        if (Status done = m_db.exec(statement); !done)
            return done;
    Result<SqliteStatement> version =
        m_db.prepare(u"INSERT INTO version (osxphotos, exportdb) VALUES (?1, ?2)");
    if (!version)
        return version.error();
    version.value().bind(1, QStringView(u"0.67.10"));
    version.value().bind(2, QStringView(QString::fromLatin1(formatVersion)));
    return version.value().run();
}

std::optional<ExportRecord> ExportStateDb::record(const QString &relativePath) {
    Result<SqliteStatement> query = m_db.prepare(
        u"SELECT filepath, uuid, dest_mode, dest_size, dest_mtime, src_mode, src_size, src_mtime "
        u"FROM export_data WHERE filepath_normalized = ?1");
    // A failed prepare and a missing row both give no record.
    if (!query)
        return std::nullopt;
    query.value().bind(1, QStringView(normalizedExportPath(relativePath)));
    if (!query.value().step())
        return std::nullopt;
    const SqliteStatement &row = query.value();
    ExportRecord record{row.text(0), row.text(1), std::nullopt};
    // A signature is kept only when all three of its columns are set; startWrite fills the source
    // ones, finishWrite the destination ones.
    if (!row.isNull(2) && !row.isNull(3) && !row.isNull(4))
        record.dest = FileSignature{row.int64(2), row.int64(3), row.int64(4)};
    if (!row.isNull(5) && !row.isNull(6) && !row.isNull(7))
        record.source = FileSignature{row.int64(5), row.int64(6), row.int64(7)};
    return record;
}

Result<QList<ExportRecord>> ExportStateDb::recordsInFolder(const QString &relativeFolder) {
    // '0' follows '/': the range is everything below the folder, read through the unique index.
    const QString folder = normalizedExportPath(relativeFolder);
    const QString prefix = folder + QLatin1Char('/');
    // '0' is the character after '/', so for "2023/june" the range runs from "2023/june/" up to
    // "2023/june0": "2023/june/a.jpg" falls inside, while "2023/june-b/x" and "2023/junek/x" fall
    // outside.
    const QString end = folder + QLatin1Char('0');
    Result<SqliteStatement> query =
        m_db.prepare(u"SELECT filepath_normalized, filepath, uuid FROM export_data "
                     u"WHERE filepath_normalized >= ?1 AND filepath_normalized < ?2");
    if (!query)
        return query.error();
    query.value().bind(1, QStringView(prefix));
    query.value().bind(2, QStringView(end));
    QList<ExportRecord> records;
    while (query.value().step()) {
        // Rows in deeper folders, such as "2023/june/raw/a.cr2", are in the range but skipped,
        // leaving only files directly in the folder.
        if (QStringView(query.value().text(0)).mid(prefix.size()).contains(QLatin1Char('/')))
            continue;
        records.append(ExportRecord{query.value().text(1), query.value().text(2), std::nullopt});
    }
    // step returns false both at the end and on an error, so the error is checked after the loop.
    if (query.value().error())
        return *query.value().error();
    return records;
}

Status ExportStateDb::startWrite(const QString &relativePath, const QString &uuid,
                                 const FileSignature &source) {
    // INSERT OR IGNORE leaves an existing row as it was, keeping its id, uuid and first-recorded
    // filepath spelling; only the source signature and export_options are overwritten below.
    Result<SqliteStatement> insert = m_db.prepare(
        u"INSERT OR IGNORE INTO export_data (filepath_normalized, filepath, uuid) VALUES (?1, ?2, ?3)");
    if (!insert)
        return insert.error();
    insert.value().bind(1, QStringView(normalizedExportPath(relativePath)));
    insert.value().bind(2, QStringView(relativePath));
    insert.value().bind(3, QStringView(uuid));
    if (Status inserted = insert.value().run(); !inserted)
        return inserted;
    Result<SqliteStatement> update = m_db.prepare(
        u"UPDATE export_data SET src_mode = ?1, src_size = ?2, src_mtime = ?3, export_options = 0 "
        u"WHERE filepath_normalized = ?4");
    if (!update)
        return update.error();
    update.value().bind(1, source.mode);
    update.value().bind(2, source.size);
    update.value().bind(3, source.mtime);
    // The update fires export_data_timestamp; an existing row's destination columns keep their
    // earlier values until finishWrite.
    update.value().bind(4, QStringView(normalizedExportPath(relativePath)));
    return update.value().run();
}

Status ExportStateDb::finishWrite(const QString &relativePath, const FileSignature &dest) {
    Result<SqliteStatement> update = m_db.prepare(u"UPDATE export_data SET dest_mode = ?1, dest_size = ?2, "
                                                  u"dest_mtime = ?3 WHERE filepath_normalized = ?4");
    if (!update)
        return update.error();
    update.value().bind(1, dest.mode);
    update.value().bind(2, dest.size);
    update.value().bind(3, dest.mtime);
    update.value().bind(4, QStringView(normalizedExportPath(relativePath)));
    return update.value().run();
}

Status ExportStateDb::addHistory(const QString &relativePath, const QString &uuid, const QString &action) {
    const QString key = normalizedExportPath(relativePath);
    // There is one history_path row per key, and a later call with another uuid keeps the first
    // uuid.
    Result<SqliteStatement> path =
        m_db.prepare(u"INSERT OR IGNORE INTO history_path (filepath_normalized, uuid) VALUES (?1, ?2)");
    if (!path)
        return path.error();
    path.value().bind(1, QStringView(key));
    path.value().bind(2, QStringView(uuid));
    if (Status inserted = path.value().run(); !inserted)
        return inserted;
    // The subquery finds the history_path id inserted or already present; the time is the current
    // UTC time and diff is always NULL.
    Result<SqliteStatement> entry =
        m_db.prepare(u"INSERT INTO history (filepath_id, datetime, action, diff) "
                     u"VALUES ((SELECT id FROM history_path WHERE filepath_normalized = ?1), ?2, ?3, NULL)");
    if (!entry)
        return entry.error();
    entry.value().bind(1, QStringView(key));
    entry.value().bind(2, QStringView(IsoTime::utcNow()));
    entry.value().bind(3, QStringView(action));
    return entry.value().run();
}
