#pragma once

#include "platform/SqliteDatabase.h"

#include <QString>

#include <optional>

// Read-only look-ups in the export state database osxphotos keeps for one
// destination: which asset each file it wrote belongs to. The tool keeps the
// database in WAL mode; its -wal and -shm files stay beside it in our engine folder.
class ExportStateLookup {
public:
    explicit ExportStateLookup(const QString &databasePath);

    // The asset identifier recorded for a file, by its path relative to the destination
    // (as the tool resolved it). Matches the tool's normalised key (composed or
    // decomposed Unicode, lower case) or the path as stored. None when the file is
    // unknown or the database unreadable.
    std::optional<QString> assetFor(const QString &relativePath);
    // The same for a file the tool found missing: it keeps those in its history only.
    std::optional<QString> assetOfMissing(const QString &relativePath);

private:
    SqliteDatabase m_db;
    // Prepared once: a report can name every file of a large library.
    std::optional<SqliteStatement> m_byNormalizedPath;
    std::optional<SqliteStatement> m_byPath;
    std::optional<SqliteStatement> m_missingByNormalizedPath;
};
