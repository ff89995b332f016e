/*
 * Digests files on a private pool with one worker per ideal thread. start and digest both go
 * through started, which returns the future already stored under the file's key, so a digest call
 * awaits the read that start began. Stored futures are never removed.
 */
#include "platform/FileHasher.h"

#include "platform/FileDigest.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

FileHasher::FileHasher() {
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

FileHasher::~FileHasher() {
    // Set first so reads in progress stop at their next block. The wait matters because each
    // read's cancel hook points at this object.
    m_closing = true;
    m_pool.clear();
    m_pool.waitForDone();
}

// One key per file, whether it is named through a symbolic link or not.
QString FileHasher::key(const QString &path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A path that does not exist yet has no canonical form and falls back to the cleaned text.
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

void FileHasher::start(const QString &path) {
    started(path);
}

QCoro::Task<Result<QString>> FileHasher::digest(QString path) {
    const QFuture<Result<QString>> future = started(path);
    co_return co_await future;
}

QFuture<Result<QString>> FileHasher::started(const QString &path) {
    const QString file = key(path);
    if (const auto running = m_digests.constFind(file); running != m_digests.constEnd())
        return running.value();
    const DigestHooks hooks{[this] { return m_closing.load(); }, {}};
    return m_digests
        .insert(file, QtConcurrent::run(&m_pool, [file, hooks] { return sha256OfFile(file, hooks); }))
        .value();
}
