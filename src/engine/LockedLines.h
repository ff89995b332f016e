#pragma once

#include <QMutex>
#include <QStringList>

// Lines collected by a reader thread and read on the main thread; only ever appended.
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
