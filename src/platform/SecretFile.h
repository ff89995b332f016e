#pragma once

#include "platform/Error.h"

#include <QHash>
#include <QString>

#include <optional>

// A small JSON file of named secrets that only its owner may read or write (0600).
namespace SecretFile {

// The secrets in the file: empty when it is missing, none when it is there but is not
// a JSON object we can read (such a file may hold the only copy of a token).
std::optional<QHash<QString, QString>> load(const QString &path);
// As load(), with an unreadable file read as empty.
QHash<QString, QString> read(const QString &path);

// Replaces the file's content atomically; the data never sits in a file others can read.
Status write(const QString &path, const QHash<QString, QString> &secrets);

} // namespace SecretFile
