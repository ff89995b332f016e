#pragma once

#include "platform/Error.h"
#include "platform/JsonRecordCodec.h"

#include <QHash>
#include <QList>
#include <QString>

// The file behind a record database: read once, then rewritten whole and atomically.
// A file that was there but could not be read is moved aside before the first write,
// so nothing it held is lost to the overwrite.
class JsonRecordFile {
public:
    // Creates the file's folder when missing; a failure shows up later as a failed save.
    JsonRecordFile(const QString &filePath, RecordLayout layout);

    // The records on disk; empty when the file is missing or unreadable.
    QHash<QString, RecordFields> load();
    Status save(const QList<RecordFields> &records);

    const QString &filePath() const { return m_filePath; }

private:
    QString m_filePath;
    RecordLayout m_layout;
    bool m_unreadableOnDisk = false;
};
