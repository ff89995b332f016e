#pragma once

#include <QStringList>
#include <QtGlobal>

// What an upload of an export folder did.
struct UploadOutcome {
    qint64 uploaded = 0;
    qint64 skipped = 0;
    qint64 failed = 0;
    // The files that did not become media items, each named once in the log too.
    QStringList failedFiles;
};
