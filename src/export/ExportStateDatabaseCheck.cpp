#include "export/ExportStateDatabaseCheck.h"

#include "platform/SafeFile.h"
#include "platform/SqliteDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

bool isDamaged(const Error &error) {
    const int primary = error.code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Only a file SQLite calls damaged or foreign, or one without the tool's tables, counts:
// a database that is merely busy or cannot be opened now is left to the tool.
bool isUnusable(const QString &databasePath) {
    Result<SqliteDatabase> db =
        SqliteDatabase::open(SqliteDatabase::fileUri(databasePath, QStringLiteral("mode=ro")), false);
    if (!db)
        return false;
    Result<SqliteStatement> tables = db.value().prepare(
        u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('export_data', 'version')");
    if (!tables)
        return isDamaged(tables.error());
    if (tables.value().step())
        return tables.value().int64(0) != 2;
    return tables.value().error() && isDamaged(*tables.value().error());
}

} // namespace

std::optional<LogLine> setAsideUnusableExportState(const QString &databasePath) {
    if (!QFileInfo(databasePath).isFile() || !isUnusable(databasePath))
        return std::nullopt;
    QString keptAs;
    if (const Status moved = SafeFile::moveAside(databasePath, &keptAs); !moved)
        return LogLine{
            QStringLiteral("✗ The export state database %1 is unreadable and could not be set aside: %2")
                .arg(databasePath, moved.error().message),
            LogColour::Red};
    // Its journal belongs to it, not to the new one.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(databasePath + suffix, keptAs + suffix);
    return LogLine{
        QStringLiteral("⚠ The export state database was unreadable; it is kept as %1 and a new one is "
                       "built. Files already on the destination may be written again under new names.")
            .arg(keptAs),
        LogColour::Orange};
}
