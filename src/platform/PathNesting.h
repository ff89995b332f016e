#pragma once

#include <QString>

// Whether `path` is `folder` itself or lies anywhere below it, judged on the real
// locations: symbolic links are followed, and a path that does not exist yet is judged
// by its nearest existing parent.
bool liesWithin(const QString &path, const QString &folder);
