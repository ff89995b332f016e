#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

// Whole-file writes that a crash at any instant leaves either old or new, and the
// keeping of files we could not read instead of overwriting them.
namespace SafeFile {

// Writes a temporary file beside `path`, syncs it and renames it over `path`.
Status writeAtomically(const QString &path, const QByteArray &data);

// "<path>.unreadable-<UTC timestamp>", unique in its folder.
QString asideName(const QString &path);

// Renames `path` to asideName(path), telling where when asked; succeeds trivially when
// nothing is there.
Status moveAside(const QString &path, QString *keptAs = nullptr);

} // namespace SafeFile
