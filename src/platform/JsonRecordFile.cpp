#include "platform/JsonRecordFile.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

JsonRecordFile::JsonRecordFile(const QString &filePath, RecordLayout layout)
    : m_filePath(filePath)
    , m_layout(layout) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
}

QHash<QString, RecordFields> JsonRecordFile::load() {
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    std::optional<QHash<QString, RecordFields>> records;
    if (file.open(QIODevice::ReadOnly))
        records = JsonRecordCodec::decode(file.readAll(), m_layout);
    m_unreadableOnDisk = !records.has_value();
    return records.value_or(QHash<QString, RecordFields>{});
}

Status JsonRecordFile::save(const QList<RecordFields> &records) {
    if (m_unreadableOnDisk) {
        // Until the old file is safely aside, overwriting it would destroy it.
        if (const Status moved = SafeFile::moveAside(m_filePath); !moved)
            return moved;
        m_unreadableOnDisk = false;
    }
    return SafeFile::writeAtomically(m_filePath, JsonRecordCodec::encode(records, m_layout));
}
