#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

struct ProcessResult {
    bool success = false;
    // The non-empty ones of standard output and standard error, joined by a line feed.
    QString output;
};

// Runs a short-lived child process to its end without blocking the event loop. The child
// gets this process's environment unchanged and no standard input, so it cannot hang
// waiting for a reply. `label` names the step for the reader of the calling code only.
QCoro::Task<ProcessResult> runProcess(QString executable, QStringList args, QString label);
