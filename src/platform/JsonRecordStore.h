#pragma once

#include "platform/JsonRecordFile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// How a record type is stored: each database specialises this with
//     static constexpr QLatin1String dateKey{"exportedAt"};
//     static constexpr QDateTime Record::*date = &Record::exportedAt;
// A record type with `path` and `files` members keeps them in the file as well.
template <typename Record> struct RecordFormat;

// A map from asset identifier to record, loaded once from its JSON file and written back
// whole after every batch. Lives on the main thread; saves happen in call order.
template <typename Record> class JsonRecordStore {
    using Format = RecordFormat<Record>;
    static constexpr bool keepsPath = requires(Record record) { record.path; };

public:
    explicit JsonRecordStore(const QString &filePath,
                             UnreadableRecords whenUnreadable = UnreadableRecords::StartEmpty)
        : m_file(filePath, RecordLayout{Format::dateKey, keepsPath}, whenUnreadable) {
        const QHash<QString, RecordFields> stored = m_file.load();
        m_records.reserve(stored.size());
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            m_records.insert(it.key(), fromFields(it.value()));
    }

    const QHash<QString, Record> &records() const { return m_records; }
    const QString &filePath() const { return m_file.filePath(); }
    const std::optional<UnreadableRecordFile> &unreadableAtLoad() const { return m_file.unreadableAtLoad(); }

    // Adds or replaces each record in turn, then rewrites the file. The map keeps the
    // records even when the write fails.
    Status store(const QList<Record> &batch) {
        for (const Record &record : batch)
            m_records.insert(record.uuid, record);
        QList<RecordFields> all;
        all.reserve(m_records.size());
        for (const Record &record : m_records)
            all.append(toFields(record));
        return m_file.save(all);
    }

private:
    static RecordFields toFields(const Record &record) {
        RecordFields fields{record.uuid, record.fileSize, record.*Format::date, {}, {}};
        if constexpr (keepsPath) {
            fields.path = record.path;
            fields.files = record.files;
            fields.library = record.library;
            fields.archiveId = record.archiveId;
            fields.archiveRoot = record.archiveRoot;
        }
        return fields;
    }

    static Record fromFields(const RecordFields &fields) {
        Record record;
        record.uuid = fields.uuid;
        record.fileSize = fields.fileSize;
        record.*Format::date = fields.date;
        if constexpr (keepsPath) {
            record.path = fields.path;
            record.files = fields.files;
            record.library = fields.library;
            record.archiveId = fields.archiveId;
            record.archiveRoot = fields.archiveRoot;
        }
        return record;
    }

    JsonRecordFile m_file;
    QHash<QString, Record> m_records;
};
