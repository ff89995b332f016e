#pragma once

#include "platform/JsonRecordStore.h"

#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>

// What the drive export database keeps per asset.
struct SSDExportRecord {
    QString uuid;
    qint64 fileSize = 0;
    QDateTime exportedAt;
    // Where the main original's copy lies, so deletion can check it is still there.
    // Optional in the file: older files lack it and readers accept its absence.
    QString path;
    // Every file written for the asset (main original first, then a RAW beside it), each
    // with its size and content digest. Older records have none and prove by size only.
    QList<RecordFile> files = {};
    // The identity of the Photos library the asset came from: the record proves an asset
    // of that library only. Absent from older records.
    QString library = {};
    // The archive the files went to, known by the id in its marker, and its folder then:
    // the files are found below that archive wherever it is mounted now. Absent from older
    // records.
    QString archiveId = {};
    QString archiveRoot = {};

    bool operator==(const SSDExportRecord &) const = default;
};

template <> struct RecordFormat<SSDExportRecord> {
    static constexpr QLatin1String dateKey{"exportedAt"};
    static constexpr QDateTime SSDExportRecord::*date = &SSDExportRecord::exportedAt;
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
        QList<RecordFile> files = {};
        QString library = {};
        QString archiveId = {};
        QString archiveRoot = {};
    };
    // Adds or replaces a record per entry, then rewrites the whole file; a failed write
    // leaves the records in memory only.
    void recordExports(const QList<Entry> &entries);

    const QHash<QString, SSDExportRecord> &records() const { return m_store.records(); }
    QString fileURL() const { return m_store.filePath(); }
    const std::optional<UnreadableRecordFile> &unreadableAtLoad() const { return m_store.unreadableAtLoad(); }

private:
    JsonRecordStore<SSDExportRecord> m_store;
};
