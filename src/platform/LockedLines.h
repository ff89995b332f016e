#pragma once

#include <QMutex>
#include <QStringList>

// A child process's output lines, appended as they are read and read back once it has
// ended; only ever appended. The mutex lets a reader on another thread append; the
// export runner's QProcess reads its pipes on the main thread, so there it is uncontended.
class LockedLines {
public:
    void append(const QStringList &lines) {
        QMutexLocker lock(&m_mutex);
        m_lines += lines;
    }
    QStringList snapshot() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};
