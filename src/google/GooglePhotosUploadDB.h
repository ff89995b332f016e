#pragma once

#include "platform/JsonRecordStore.h"

#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>

struct GooglePhotosUploadRecord {
    QString uuid;
    qint64 fileSize = 0;
    QDateTime uploadedAt;

    bool operator==(const GooglePhotosUploadRecord &) const = default;
};

template <> struct RecordFormat<GooglePhotosUploadRecord> {
    static constexpr QLatin1String dateKey{"uploadedAt"};
    static constexpr QDateTime GooglePhotosUploadRecord::*date = &GooglePhotosUploadRecord::uploadedAt;
};

// The durable record of every asset uploaded to Google Photos
// ("google-uploads.json" in the application data folder). Records that still read in a
// damaged file are used: each one lost means an upload made a second time.
class GooglePhotosUploadDB {
public:
    static GooglePhotosUploadDB &shared();
    explicit GooglePhotosUploadDB(const QString &filePath);

    struct Entry {
        QString uuid;
        qint64 fileSize = 0;
    };
    // A size of 0 on either side stands for an unknown size and matches any size.
    bool isUploaded(const QString &uuid, qint64 fileSize) const;
    // Adds or replaces a record per entry, then rewrites the whole file; a failed write
    // leaves the records in memory only.
    void recordUploads(const QList<Entry> &entries);

    const QHash<QString, GooglePhotosUploadRecord> &records() const { return m_store.records(); }
    QString fileURL() const { return m_store.filePath(); }
    const std::optional<UnreadableRecordFile> &unreadableAtLoad() const { return m_store.unreadableAtLoad(); }

private:
    JsonRecordStore<GooglePhotosUploadRecord> m_store;
};
