#pragma once

#include "platform/Error.h"

#include <QHash>
#include <QString>

// A small JSON file of named secrets that only its owner may read or write (0600).
namespace SecretFile {

// The secrets in the file; empty when it is missing or unreadable.
QHash<QString, QString> read(const QString &path);

// Replaces the file's content atomically; the data never sits in a file others can read.
Status write(const QString &path, const QHash<QString, QString> &secrets);

} // namespace SecretFile
