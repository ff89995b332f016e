#include "engine/ContentCheck.h"

#include "platform/FileDigest.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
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
    ContentCheckResult result;
    for (const FileToCheck &file : std::as_const(files)) {
        if (cancelled()) {
            result.stopped = true;
            break;
        }
        const auto readBack = [path = file.path, hooks] {
            return sha256OfFile(path, hooks);
        };
        const Result<QString> digest = co_await QtConcurrent::run(readBack);
        if (cancelled()) {
            result.stopped = true;
            break;
        }
        if (!digest)
            result.failures.insert(file.path, digest.error().message);
        else if (*digest != file.sha256)
            result.failures.insert(file.path,
                                   QStringLiteral("its bytes differ from the copy that was recorded"));
        ++state.filesDone;
    }
    ticker.stop();
    report();
    co_return result;
}
