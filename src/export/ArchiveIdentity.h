#pragma once

#include "platform/Error.h"

#include <QString>

#include <optional>

// An archive is known by an id kept in a small marker file at its root, written at its
// first export: the same drive mounted elsewhere, reached through a link or renamed is
// the same archive, and a folder inside or around another archive is never taken for one.
namespace ArchiveIdentity {

inline const QString markerName = QStringLiteral(".orvane-archive");

// The id in `folder`'s marker; none when it has no marker; an Error when the marker cannot
// be read or holds no id.
Result<std::optional<QString>> read(const QString &folder);

// The id of `folder`, writing a marker with a fresh id when it has none.
Result<QString> ensure(const QString &folder);

// The folder of another archive's marker in a folder above `folder` or anywhere below it;
// empty when there is none.
QString foreignArchiveAround(const QString &folder);

// `path`, recorded below `recordedRoot`, below `currentRoot` instead (the same archive
// mounted or named otherwise); unchanged when it does not lie below `recordedRoot`.
QString relocated(const QString &path, const QString &recordedRoot, const QString &currentRoot);

} // namespace ArchiveIdentity
