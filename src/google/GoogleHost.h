#pragma once

#include "platform/RunHost.h"

#include <QString>

// What the Google Photos steps of a run need from the object that runs them beyond any
// run's log, stop request and progress: the upload progress fields. The engine object
// implements it; its observed fields' setters carry these very names and signatures.
class GoogleHost : public virtual RunHost {
public:
    // Removes the run's temporary folder with its copies; the run then has no destination.
    virtual void discardGoogleExportFolder() = 0;

    virtual void setUploadPhase(const bool &value) = 0;
    virtual void setUploadedCount(const qint64 &value) = 0;
    virtual void setUploadTotalCount(const qint64 &value) = 0;
    virtual void setGoogleSkippedCount(const qint64 &value) = 0;
    virtual void setUploadCurrentFile(const QString &value) = 0;
    virtual void setUploadSpeedLabel(const QString &value) = 0;
    virtual void setUploadETALabel(const QString &value) = 0;
};
