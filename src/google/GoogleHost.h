#pragma once

#include "platform/LogLine.h"

#include <QString>

class QObject;

// What the Google Photos steps of a run need from the object that runs them: the log,
// the stop request and the upload progress fields. The engine object implements it; its
// observed fields' setters carry these very names and signatures.
class GoogleHost {
public:
    virtual ~GoogleHost() = default;

    virtual void appendLog(const QString &text, LogColour colour) = 0;
    virtual bool isCancelled() const = 0;
    // The object a run lives in: a run that finds it gone after a wait ends at once.
    virtual QObject *runOwner() = 0;
    // Removes the run's temporary folder with its copies; the run then has no destination.
    virtual void discardGoogleExportFolder() = 0;

    virtual void setProgress(const double &value) = 0;
    virtual void setProgressLabel(const QString &value) = 0;
    virtual void setUploadPhase(const bool &value) = 0;
    virtual void setUploadedCount(const qint64 &value) = 0;
    virtual void setUploadTotalCount(const qint64 &value) = 0;
    virtual void setGoogleSkippedCount(const qint64 &value) = 0;
    virtual void setUploadCurrentFile(const QString &value) = 0;
    virtual void setUploadSpeedLabel(const QString &value) = 0;
    virtual void setUploadETALabel(const QString &value) = 0;
};
