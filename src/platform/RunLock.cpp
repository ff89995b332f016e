#include "platform/RunLock.h"

#include <QDir>

RunLock::RunLock(const QString &path)
    : m_file(path) {
    // QLockFile's default treats a lock as stale after 30 s, even when its holder is
    // still at work; a run may take hours.
    m_file.setStaleLockTime(0);
}

Result<std::unique_ptr<RunLock>> RunLock::take(const QString &folder) {
    if (!QDir().mkpath(folder))
        return Error(QStringLiteral("cannot create the data folder %1").arg(folder));
    auto lock = std::make_unique<RunLock>(QDir(folder).filePath(QStringLiteral("run.lock")));
    if (lock->m_file.tryLock(0))
        return lock;
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock->m_file.error() == QLockFile::LockFailedError &&
        lock->m_file.getLockInfo(&pid, &host, &application)) {
        return Error(QStringLiteral("another run is using %1 (%2, process %3 on %4); try again when it has "
                                    "finished")
                         .arg(folder, application.isEmpty() ? QStringLiteral("unknown program") : application)
                         .arg(pid)
                         .arg(host));
    }
    return Error(QStringLiteral("cannot lock the data folder %1").arg(folder));
}
