#pragma once

#include "platform/StopHook.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>

struct ProcessResult {
    bool success = false;
    // The non-empty ones of standard output and standard error, joined by a line feed;
    // for a child ended early, a last line saying why.
    QString output;
    // Whether the child exited by itself or was ended.
    enum class Ending { Exited, TimedOut, Stopped };
    Ending ending = Ending::Exited;
};

struct ProcessOptions {
    // Set for the child on top of this process's environment.
    QHash<QString, QString> environment = {};
    // Written to the child's standard input, which then ends.
    QByteArray input = {};
    // The child and everything it started end when it runs longer; zero: no limit.
    std::chrono::milliseconds timeout{0};
    // A stop request ends the child and everything it started at once.
    StopHook onStop = {};
};

// Runs a short-lived child process to its end without blocking the event loop. The child
// gets this process's environment and, unless `options` give it input, none on standard
// input, so it cannot hang waiting for a reply. It leads a process group of its own, so
// that an ending reaches whatever it started, and dies with this process. `label` names
// the step for the reader of the calling code only. Pass `options` as a named value: GCC 12
// can destroy a braced temporary holding a callback twice in a coroutine call.
QCoro::Task<ProcessResult> runProcess(QString executable, QStringList args, QString label,
                                      ProcessOptions options = {});
