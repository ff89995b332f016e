#include "export/SSDExportDB.h"

#include "platform/AppPaths.h"

#include <tuple>

SSDExportDB &SSDExportDB::shared() {
    static SSDExportDB database(AppPaths::dataDirectory() + QStringLiteral("/ssd-exports.json"));
    return database;
}

SSDExportDB::SSDExportDB(const QString &filePath)
    : m_store(filePath) {}

void SSDExportDB::recordExports(const QList<Entry> &entries) {
    QList<SSDExportRecord> batch;
    batch.reserve(entries.size());
    for (const Entry &entry : entries)
        batch.append({entry.uuid, entry.fileSize, JsonRecordCodec::currentTimestamp(), entry.path,
                      entry.files, entry.library, entry.archiveId, entry.archiveRoot});
    // A record the file could not take stays in memory for this run; the file keeps what it had.
    std::ignore = m_store.store(batch);
}
