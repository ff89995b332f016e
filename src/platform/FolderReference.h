#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A persistent reference to a folder the user chose, kept in the preferences so the
// choice survives a restart. A reference whose folder no longer exists is stale.
namespace FolderReference {

QByteArray create(const QString &folderPath);
// The folder, or nothing when the data is not a reference or the reference is stale.
std::optional<QString> resolve(const QByteArray &data);

} // namespace FolderReference
