#pragma once

#include "platform/Error.h"
#include "platform/SampleLibraryWriter.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <optional>

// Libraries for tests, always in a folder the test owns: copies of the shared real
// libraries (never opened in place) and sample libraries, plus ways to damage them.
namespace LibraryFixtures {

// Copies the library folder `source` into `parent`; the copy's files are writable.
QString copyLibrary(const QString &source, const QString &parent);

// Writes a sample library named "Sample.photoslibrary" into `parent`.
QString writeSample(const QString &parent, const SampleLibraryOptions &options = {});

QString databasePath(const QString &bundle);

// Runs SQL statements on a library's database (which must not be in WAL mode).
Status execute(const QString &bundle, const QString &sql);

// Every file below `folder` with a hash of its bytes, by relative path.
QMap<QString, QByteArray> fileHashes(const QString &folder);

// Waits for a task whose result has no default value (which QCoro::waitFor needs).
template <typename T> Result<T> wait(QCoro::Task<Result<T>> task) {
    auto wrap = [](QCoro::Task<Result<T>> inner) -> QCoro::Task<std::optional<Result<T>>> {
        co_return co_await std::move(inner);
    };
    return *QCoro::waitFor(wrap(std::move(task)));
}

} // namespace LibraryFixtures
