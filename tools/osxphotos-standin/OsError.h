#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

// System-call failures worded as Python words an OSError, which is how osxphotos
// reports them: "[Errno 13] Permission denied: '/path'".
Error osError(int errnoValue, const QString &path);

// write(2) of all of `data`, retried across short writes and interruptions.
Status writeAll(int fd, const QByteArray &data, const QString &path);
