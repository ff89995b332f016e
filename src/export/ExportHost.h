#pragma once

#include "export/EngineStatus.h"
#include "export/ExportRunFields.h"
#include "platform/RunHost.h"

#include <QDateTime>
#include <QString>

#include <functional>

class PhotoLibrary;
class QObject;
class SSDExportDB;

// What the export subsystem needs from the object that runs it beyond any run's log, stop
// request and progress: the progress fields it writes and the run's plain fields. The
// engine object implements it; its observed fields' getters and setters carry these very
// names and signatures, so they implement the field functions below without further code.
class ExportHost : public virtual RunHost {
public:
    // Calls `callback` in `receiver`'s thread whenever a stop is requested.
    virtual void onStopRequested(QObject *receiver, std::function<void()> callback) = 0;

    virtual PhotoLibrary &library() const = 0;
    virtual SSDExportDB &ssdExportDB() const = 0;
    virtual ExportRunFields &runFields() = 0;

    // Installation
    virtual void setEngineStatus(const EngineStatus &value) = 0;
    // A remark on how the engine was installed, for the engine box's detail.
    virtual void setEngineInstallerNote(const QString &value) = 0;

    // Run progress
    virtual void setAvailableSpaceGB(const double &value) = 0;
    virtual qint64 exportedCount() const = 0;
    virtual void setExportedCount(const qint64 &value) = 0;
    virtual qint64 skippedCount() const = 0;
    virtual void setSkippedCount(const qint64 &value) = 0;
    virtual qint64 errorCount() const = 0;
    virtual void setErrorCount(const qint64 &value) = 0;

    // iCloud downloads
    virtual void setDownloadPhase(const bool &value) = 0;
    virtual void setDownloadLabel(const QString &value) = 0;
    virtual QString chunkLabel() const = 0;
    virtual void setChunkLabel(const QString &value) = 0;
    virtual void setChunkProgress(const double &value) = 0;
    virtual qint64 downloadedFromCloud() const = 0;
    virtual void setDownloadedFromCloud(const qint64 &value) = 0;
    virtual qint64 downloadFailures() const = 0;
    virtual void setDownloadFailures(const qint64 &value) = 0;
    virtual void setCurrentDownloadFile(const QString &value) = 0;
    virtual void setDownloadStatus(const QString &value) = 0;

    // One tool run
    virtual void setBatchPhase(const bool &value) = 0;
    virtual void setBatchLabel(const QString &value) = 0;
    virtual void setBatchLastFile(const QString &value) = 0;
    virtual void setBatchSpeedLabel(const QString &value) = 0;
    virtual void setBatchETALabel(const QString &value) = 0;
    virtual qint64 batchFileCount() const = 0;
    virtual void setBatchFileCount(const qint64 &value) = 0;
    virtual QDateTime batchStartTime() const = 0;
    virtual void setBatchStartTime(const QDateTime &value) = 0;
    virtual void setCurrentExportFile(const QString &value) = 0;
    virtual void setExportStatus(const QString &value) = 0;
};
