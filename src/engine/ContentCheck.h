#pragma once

#include "engine/DeletionVerifier.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// How far reading the files back has come.
struct ContentCheckProgress {
    qint64 filesDone = 0;
    qint64 filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    double seconds = 0;
};

struct ContentCheckResult {
    bool stopped = false;
    // Why each file that failed did: unreadable, or other bytes than were recorded.
    QHash<QString, QString> failures;
};

// Reads every file back on worker threads and compares its SHA-256 with the recorded one. `cancelled` is
// asked between blocks (from the worker thread); `progress` is told on the event loop's thread a few times a
// second and at the end.
QCoro::Task<ContentCheckResult> checkContents(QList<FileToCheck> files, std::function<bool()> cancelled,
                                              std::function<void(const ContentCheckProgress &)> progress);
