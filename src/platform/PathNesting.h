#pragma once

#include <QString>

// Whether `path` is `folder` itself or lies anywhere below it, judged on the real
// locations: symbolic links are followed, a path that does not exist yet is judged by
// its nearest existing parent, and a folder reached under another name (a bind mount,
// another mount of the same drive) is recognised by its identity on the disk.
bool liesWithin(const QString &path, const QString &folder);

// Whether `path`'s nearest existing folder, or any folder above it, is `folder` itself
// by device and inode, whatever the names on the way.
bool hasAncestorIdentity(const QString &path, const QString &folder);
