#include "engine/ContentCheck.h"

#include "export/ExportHost.h"
#include "platform/ByteUnits.h"
#include "platform/FileDigest.h"
#include "platform/RemainingTime.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

constexpr auto progressInterval = 250ms;

} // namespace

QCoro::Task<ContentCheckResult> checkContents(QList<FileToCheck> files, std::function<bool()> cancelled,
                                              std::function<void(const ContentCheckProgress &)> progress) {
    ContentCheckProgress state;
    state.filesTotal = files.size();
    for (const FileToCheck &file : std::as_const(files))
        state.bytesTotal += file.size;

    // The worker adds what it read; the event loop reports it while a large file is read.
    const auto bytesRead = std::make_shared<std::atomic<qint64>>(0);
    QElapsedTimer clock;
    clock.start();
    const auto report = [&] {
        state.bytesDone = bytesRead->load();
        state.seconds = double(clock.nsecsElapsed()) / 1e9;
        progress(state);
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, report);
    ticker.start(progressInterval);

    // Named, not braced temporaries: GCC 12 can destroy those twice inside a coroutine.
    DigestHooks hooks;
    hooks.cancelled = cancelled;
    hooks.progress = [bytesRead](qint64 n) {
        bytesRead->fetch_add(n);
    };
    // Files are read on every core at once, so one file's hashing overlaps another's
    // reading; results are taken in file order.
    const auto readBack = [hooks](const QString &path) {
        return sha256OfFile(path, hooks);
    };
    // Twice as many reads as cores keep the disk busy while every core hashes.
    const qsizetype workers = 2 * std::max(1, QThread::idealThreadCount());
    QThreadPool pool;
    pool.setMaxThreadCount(int(workers));
    QList<QFuture<Result<QString>>> running;
    qsizetype started = 0;
    ContentCheckResult result;
    for (const FileToCheck &file : std::as_const(files)) {
        for (; started < files.size() && running.size() < workers && !cancelled(); ++started)
            running.append(QtConcurrent::run(&pool, readBack, files.at(started).path));
        if (running.isEmpty() || cancelled()) {
            result.stopped = true;
            break;
        }
        const QFuture<Result<QString>> oldest = running.takeFirst();
        const Result<QString> digest = co_await oldest;
        if (!digest)
            result.failures.insert(file.path, digest.error().message);
        else if (*digest != file.sha256) {
            result.failures.insert(file.path,
                                   QStringLiteral("its bytes differ from the copy that was recorded"));
            result.differing.insert(file.path);
        }
        ++state.filesDone;
    }
    // A stop leaves reads behind; they end at their next block and must not outlive the caller.
    for (const QFuture<Result<QString>> &read : std::as_const(running))
        co_await read;
    ticker.stop();
    report();
    co_return result;
}

void showContentCheckProgress(ExportHost &host, const QString &verb, const ContentCheckProgress &progress) {
    const double total = double(std::max<qint64>(progress.bytesTotal, 1));
    host.setProgress(double(progress.bytesDone) / total);
    host.setProgressLabel(QStringLiteral("%1 %2 of %3 files (%4 of %5 GB)…")
                              .arg(verb)
                              .arg(std::min(progress.filesDone + 1, progress.filesTotal))
                              .arg(progress.filesTotal)
                              .arg(QString::asprintf("%.2f", double(progress.bytesDone) / bytesPerGB),
                                   QString::asprintf("%.2f", double(progress.bytesTotal) / bytesPerGB)));
    if (progress.seconds < 1.0 || progress.bytesDone < 1)
        return;
    const double rate = double(progress.bytesDone) / progress.seconds;
    host.setBatchSpeedLabel(QString::asprintf("%.0f MB/s", rate / 1e6));
    const double remaining = double(progress.bytesTotal - progress.bytesDone) / rate;
    host.setBatchETALabel(remaining > 0 ? remainingTimeText(remaining) : QString());
}
