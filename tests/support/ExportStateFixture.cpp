/*
 * Creates or opens a SQLite file, switches it to WAL, makes the export_data table and inserts the
 * given rows through one prepared statement. It returns the open connection, so the rows stay in
 * the -wal file while the caller holds it.
 */
#include "ExportStateFixture.h"

Result<SqliteDatabase> writeExportState(const QString &databasePath, const QList<ExportStateRow> &rows) {
    Result<SqliteDatabase> opened = SqliteDatabase::open(SqliteDatabase::fileUri(databasePath), true);
    if (!opened)
        return opened.error();
    SqliteDatabase &db = opened.value();
    // WAL is set before any table or row is written, so the writes go to the -wal file.
    if (Status wal = db.exec(u"PRAGMA journal_mode = WAL"); !wal)
        return wal.error();
    // IF NOT EXISTS lets a test call this again on the same file; id is assigned and dest_size is
    // left NULL.
    if (Status created =
            db.exec(u"CREATE TABLE IF NOT EXISTS export_data (id INTEGER PRIMARY KEY, "
                    u"filepath_normalized TEXT UNIQUE, filepath TEXT, uuid TEXT, dest_size INTEGER)");
        !created)
        return created.error();
    Result<SqliteStatement> insert =
        db.prepare(u"INSERT INTO export_data (filepath_normalized, filepath, uuid) VALUES (?1, ?2, ?3)");
    if (!insert)
        return insert.error();
    // A duplicate normalizedPath breaks the UNIQUE constraint and returns the error, with the
    // earlier rows already inserted.
    for (const ExportStateRow &row : rows) {
        insert.value().bind(1, QStringView(row.normalizedPath));
        insert.value().bind(2, QStringView(row.path));
        insert.value().bind(3, QStringView(row.uuid));
        if (Status inserted = insert.value().run(); !inserted)
            return inserted.error();
    }
    return opened;
}
