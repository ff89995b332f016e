#pragma once

#include "FileSignature.h"
#include "platform/Error.h"
#include "platform/SqliteDatabase.h"

#include <QList>
#include <QString>

#include <optional>

// A file written by an earlier run (or this one), as the export database knows it.
struct ExportRecord {
    QString filepath; // relative to the resolved destination
    QString uuid;
    std::optional<FileSignature> dest;        // none while the copy has not finished
    std::optional<FileSignature> source = {}; // of the library file when it was copied
};

// The export state database (--exportdb) in osxphotos' format 9.1, so that a
// database this exporter wrote reads like one osxphotos wrote. Every statement
// commits on its own: a killed run loses nothing it recorded.
class ExportStateDb {
public:
    static constexpr const char *formatVersion = "9.1";

    // True when `path` holds an export database (the check osxphotos makes on an
    // existing --exportdb file).
    static bool isExportDatabase(const QString &path);
    // Opens the database at `path`, creating it when absent.
    static Result<ExportStateDb> open(const QString &path);

    bool wasCreated() const { return m_created; }

    std::optional<ExportRecord> record(const QString &relativePath);
    // Records of the files directly in `relativeFolder`.
    Result<QList<ExportRecord>> recordsInFolder(const QString &relativeFolder);

    // Before a copy: the file's row exists with the source's signature.
    Status startWrite(const QString &relativePath, const QString &uuid, const FileSignature &source);
    // After a copy: the row holds what was written.
    Status finishWrite(const QString &relativePath, const FileSignature &dest);
    // One history entry: "new", "update: DEST_SIG_DIFFERENT", "skip" or "missing".
    Status addHistory(const QString &relativePath, const QString &uuid, const QString &action);

private:
    Status createSchema();

    SqliteDatabase m_db;
    bool m_created = false;
};

// The key osxphotos files a path under on Linux: Unicode NFC, then lower case.
QString normalizedExportPath(const QString &relativePath);
