/*
 * Stores a folder as a fixed prefix plus its absolute UTF-8 path. Resolving strips the prefix and
 * accepts only a path that is still a directory.
 */
#include "platform/FolderReference.h"

#include <QFileInfo>

namespace {
const QByteArray prefix = QByteArrayLiteral("orvane-folder:");
}

namespace FolderReference {

QByteArray create(const QString &folderPath) {
    return prefix + QFileInfo(folderPath).absoluteFilePath().toUtf8();
}

std::optional<QString> resolve(const QByteArray &data) {
    if (!data.startsWith(prefix))
        return std::nullopt;
    const QString path = QString::fromUtf8(data.mid(prefix.size()));
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

} // namespace FolderReference
