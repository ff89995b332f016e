/*
 * Keeps the record of uploaded assets in a JSON file through a JsonRecordStore keyed by asset
 * UUID. The store answers lookups from memory and takes each batch of new records in one write.
 */
#include "google/GooglePhotosUploadDB.h"

#include "platform/AppPaths.h"

#include <tuple>

GooglePhotosUploadDB &GooglePhotosUploadDB::shared() {
    // Built on the first call and shared from then on, so every caller reads and writes the same
    // file.
    static GooglePhotosUploadDB database(AppPaths::dataDirectory() + QStringLiteral("/google-uploads.json"));
    return database;
}

GooglePhotosUploadDB::GooglePhotosUploadDB(const QString &filePath)
    : m_store(filePath, UnreadableRecords::RecoverReadable) {}

bool GooglePhotosUploadDB::isUploaded(const QString &uuid, qint64 fileSize) const {
    const auto found = records().constFind(uuid);
    if (found == records().constEnd())
        return false;
    // For example, a record of 2048 bytes matches a query of 2048 or 0 but not 4096, and a record
    // stored with size 0 matches every query.
    return found->fileSize == 0 || fileSize == 0 || found->fileSize == fileSize;
}

void GooglePhotosUploadDB::recordUploads(const QList<Entry> &entries) {
    QList<GooglePhotosUploadRecord> batch;
    batch.reserve(entries.size());
    for (const Entry &entry : entries)
        batch.append({entry.uuid, entry.fileSize, JsonRecordCodec::currentTimestamp()});
    // A record the file could not take stays in memory for this run; the file keeps what it had.
    std::ignore = m_store.store(batch);
}
