#pragma once

#include "platform/Error.h"
#include "platform/JsonRecordCodec.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What loading found when the file was there but could not be read as a whole.
struct UnreadableRecordFile {
    QString path;
    // Where the file is moved before the first write, so nothing it held is lost.
    QString keptAs;
    // How many of its records still read on their own and are used.
    qsizetype recovered = 0;
};

// What a database makes of a file it cannot read as a whole: start empty, or use the
// records that still read on their own.
enum class UnreadableRecords { StartEmpty, RecoverReadable };

// The file behind a record database: read once, then rewritten whole and atomically.
// A file that was there but could not be read is moved aside before the first write,
// so nothing it held is lost to the overwrite.
class JsonRecordFile {
public:
    // Creates the file's folder when missing; a failure shows up later as a failed save.
    JsonRecordFile(const QString &filePath, RecordLayout layout,
                   UnreadableRecords whenUnreadable = UnreadableRecords::StartEmpty);

    // The records on disk; empty when the file is missing, and only the recovered ones
    // when it is unreadable.
    QHash<QString, RecordFields> load();
    Status save(const QList<RecordFields> &records);

    const QString &filePath() const { return m_filePath; }
    // Set by a load that met an unreadable file; it stays for the life of the object.
    const std::optional<UnreadableRecordFile> &unreadableAtLoad() const { return m_unreadable; }

private:
    Status moveUnreadableAside();

    QString m_filePath;
    RecordLayout m_layout;
    UnreadableRecords m_whenUnreadable;
    std::optional<UnreadableRecordFile> m_unreadable;
    bool m_unreadableOnDisk = false;
};
