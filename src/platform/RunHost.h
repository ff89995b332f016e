#pragma once

#include "platform/LogLine.h"

#include <QString>

class QObject;

// What every long run needs from the object that runs it: the log, the stop request and
// the overall progress. The subsystems' hosts add the fields of their own runs; the
// engine object implements this part once for all of them.
class RunHost {
public:
    virtual ~RunHost() = default;

    virtual void appendLog(const QString &text, LogColour colour) = 0;
    // A line in a person's words with the technical text behind it.
    virtual void appendLogWithDetail(const QString &text, LogColour colour, const QString &detail) = 0;
    virtual bool isCancelled() const = 0;
    // The object a run lives in: a run that finds it gone after a wait ends at once.
    virtual QObject *runOwner() = 0;

    virtual void setProgress(const double &value) = 0;
    virtual void setProgressLabel(const QString &value) = 0;
};
