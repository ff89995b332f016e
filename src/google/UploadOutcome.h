#pragma once

#include <QSet>
#include <QStringList>
#include <QtGlobal>

// What an upload of an export folder did.
struct UploadOutcome {
    qint64 uploaded = 0;
    qint64 skipped = 0;
    // Files that did not become media items, and among them those whose batch create
    // got no answer: Google may have created them, and a later run sends them again.
    qint64 failed = 0;
    qint64 unknown = 0;
    // The files that did not become media items, each named once in the log too.
    QStringList failedFiles;
    // The assets those files belong to: a Live Photo's two files are one asset not uploaded.
    QSet<QString> failedAssets;
};
