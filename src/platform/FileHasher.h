#pragma once

#include "platform/Error.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <atomic>

// SHA-256 digests of files, taken on worker threads so the event loop keeps running.
// A file can be started as soon as it is known to be complete and awaited later; each
// path is read once. Destroying the hasher abandons what is still queued and waits
// only for the blocks being read.
class FileHasher {
public:
    FileHasher();
    ~FileHasher();
    FileHasher(const FileHasher &) = delete;
    FileHasher &operator=(const FileHasher &) = delete;

    // Begins reading `path` in the background, unless it already was.
    void start(const QString &path);
    // The digest of `path`, started now when it was not started before.
    QCoro::Task<Result<QString>> digest(QString path);

private:
    static QString key(const QString &path);
    // The read of `path`, begun now unless it already was.
    QFuture<Result<QString>> started(const QString &path);

    QThreadPool m_pool;
    std::atomic<bool> m_closing = false;
    QHash<QString, QFuture<Result<QString>>> m_digests;
};
