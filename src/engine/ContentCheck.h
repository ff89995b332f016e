#pragma once

#include "engine/DeletionVerifier.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

#include <functional>

class ExportHost;

// How far reading the files back has come.
struct ContentCheckProgress {
    qint64 filesDone = 0;
    qint64 filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    double seconds = 0;

    bool operator==(const ContentCheckProgress &) const = default;
};
Q_DECLARE_METATYPE(ContentCheckProgress)

struct ContentCheckResult {
    bool stopped = false;
    // Why each file that failed did: unreadable, or other bytes than were recorded.
    QHash<QString, QString> failures;
    // Of those, the files read whole whose bytes are not the recorded ones.
    QSet<QString> differing;
};

// Reads every file back on worker threads and compares its SHA-256 with the recorded one. `cancelled` is
// asked between blocks (from the worker thread); `progress` is told on the event loop's thread a few times a
// second and at the end.
QCoro::Task<ContentCheckResult> checkContents(QList<FileToCheck> files, std::function<bool()> cancelled,
                                              std::function<void(const ContentCheckProgress &)> progress);

// Shows how far a read-back has come in the host's progress fields: "<verb> 3 of 10 files
// (0.50 of 2.00 GB)…" with the bar by bytes, and the speed and time left once a second has
// passed.
void showContentCheckProgress(ExportHost &host, const QString &verb, const ContentCheckProgress &progress);
