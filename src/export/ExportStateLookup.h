#pragma once

#include <QString>

#include <optional>

// Read-only look-ups in the export state database osxphotos keeps for one
// destination: which asset each file it wrote belongs to. The tool keeps the
// database in WAL mode; its -wal and -shm files stay beside it in our engine folder.
class ExportStateLookup {
public:
    explicit ExportStateLookup(const QString &databasePath);
    ~ExportStateLookup();
    ExportStateLookup(const ExportStateLookup &) = delete;
    ExportStateLookup &operator=(const ExportStateLookup &) = delete;

    // The asset identifier recorded for a file, by its path relative to the destination
    // (as the tool resolved it). Matches the path as stored, or the tool's normalised key
    // (composed Unicode, lower case). None when the file is unknown or the database unreadable.
    std::optional<QString> assetFor(const QString &relativePath) const;

private:
    QString m_connection;
};
