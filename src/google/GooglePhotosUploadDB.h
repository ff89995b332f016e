#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

struct GooglePhotosUploadRecord {
    QString uuid;
    qint64 fileSize = 0;
    QDateTime uploadedAt;

    bool operator==(const GooglePhotosUploadRecord &) const = default;
};

// The durable record of every asset uploaded to Google Photos
// ("google-uploads.json" in the application data folder).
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
    void recordUploads(const QList<Entry> &entries);

    const QHash<QString, GooglePhotosUploadRecord> &records() const { return m_records; }
    QString fileURL() const { return m_filePath; }

private:
    QString m_filePath;
    QHash<QString, GooglePhotosUploadRecord> m_records;
    bool m_unreadableOnDisk = false;
};
