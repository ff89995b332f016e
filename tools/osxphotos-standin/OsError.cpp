/*
 * Words errno failures in Python's OSError form and writes a whole buffer to a descriptor.
 */
#include "OsError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

Error osError(int errnoValue, const QString &path) {
    return Error(QStringLiteral("[Errno %1] %2: '%3'")
                     .arg(errnoValue)
                     .arg(QString::fromLocal8Bit(std::strerror(errnoValue)), path),
                 errnoValue);
}

Status writeAll(int fd, const QByteArray &data, const QString &path) {
    qsizetype done = 0;
    while (done < data.size()) {
        // A short write advances `done` and the loop sends the rest; EINTR retries with nothing
        // counted.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return osError(errno, path);
        done += n;
    }
    return {};
}
