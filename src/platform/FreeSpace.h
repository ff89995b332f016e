#pragma once

#include <QString>

// Free space in GB (2^30 bytes) on the volume holding `path`, as an unprivileged user
// may use it; 0 when the volume cannot be queried.
double freeSpaceGB(const QString &path);
