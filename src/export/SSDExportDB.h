#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// What the drive export database keeps per asset.
struct SSDExportRecord {
    QString uuid;
    qint64 fileSize = 0;
    QDateTime exportedAt;
    // Where the exported file lies, so deletion can check it is still there. Not part
    // of the stored format's required members: readers that do not know it ignore it.
    QString path;

    bool operator==(const SSDExportRecord &) const = default;
};

// The durable record of every asset the export tool placed on a drive
// ("ssd-exports.json" in the application data folder).
class SSDExportDB {
public:
    static SSDExportDB &shared();
    // A database over `filePath`; the process-wide one lives in the data folder.
    explicit SSDExportDB(const QString &filePath);

    struct Entry {
        QString uuid;
        qint64 fileSize = 0;
        QString path;
    };
    // Adds or replaces a record per entry, then rewrites the whole file.
    void recordExports(const QList<Entry> &entries);

    const QHash<QString, SSDExportRecord> &records() const { return m_records; }
    QString fileURL() const { return m_filePath; }

private:
    void save();

    QString m_filePath;
    QHash<QString, SSDExportRecord> m_records;
    bool m_unreadableOnDisk = false;
};
