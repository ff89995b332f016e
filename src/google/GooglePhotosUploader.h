#pragma once

#include "google/UploadAssetMap.h"
#include "google/UploadOutcome.h"
#include "google/UploadRetry.h"
#include "platform/Error.h"
#include "platform/LogLine.h"
#include "platform/ObservedProperty.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class GoogleOAuthManager;
class GooglePhotosUploadDB;

// One file to upload.
struct UploadItem {
    QString url; // path inside the export folder
    QString assetUUID;
    qint64 fileSize = 0; // 0 when the size could not be read
};

// (uploaded so far, skipped so far, total, file name)
using UploadProgress = std::function<void(qint64, qint64, qint64, const QString &)>;

// Moves the files of an export folder into the user's Google Photos library: each
// file's bytes to the upload endpoint, then up to 50 upload tokens per batch-create.
// Assets already recorded in the upload database are skipped; every created batch is
// recorded at once. Lives for one run.
class GooglePhotosUploader : public QObject {
    Q_OBJECT

    OV_OBSERVED(qint64, uploadedCount, setUploadedCount) = 0;
    OV_OBSERVED(qint64, skippedCount, setSkippedCount) = 0;
    OV_OBSERVED(qint64, totalCount, setTotalCount) = 0;
    OV_OBSERVED(QString, currentFile, setCurrentFile);
    OV_OBSERVED(bool, isUploading, setIsUploading) = false;

public:
    static constexpr int batchSize = 50;

    explicit GooglePhotosUploader(GooglePhotosUploadDB &db, UploadTuning tuning = {},
                                  QObject *parent = nullptr);

    // Never fails outward; messages go to `logLine`, and `stopRequested` answering true
    // ends the upload before its next file.
    QCoro::Task<UploadOutcome> uploadFolder(QString folder, UploadAssetMap assets, GoogleOAuthManager &oauth,
                                            UploadProgress progress, LogFunction logLine,
                                            std::function<bool()> stopRequested);

private:
    std::optional<QList<UploadItem>> eligibleFiles(const QString &folder, const UploadAssetMap &assets) const;
    bool isAlreadyUploaded(const UploadItem &item) const;
    // The file's upload token, with the retries a passing failure allows.
    QCoro::Task<Result<QString>> uploadFile(UploadItem item, GoogleOAuthManager &oauth);
    QCoro::Task<Result<HttpResponse>> sendBytes(UploadItem item, QString accessToken);
    QCoro::Task<> waitUnlessStopped(std::chrono::milliseconds delay);
    // Turns the batch's uploads into media items and records those Google created.
    QCoro::Task<> createBatch(QStringList uploadTokens, QList<UploadItem> items, GoogleOAuthManager &oauth,
                              UploadOutcome &outcome);
    QCoro::Task<Result<HttpResponse>> sendBatchCreate(QStringList uploadTokens, QString accessToken);
    void failed(const UploadItem &item, UploadOutcome &outcome) const;
    void batchFailed(const Error &error, const QList<UploadItem> &items, UploadOutcome &outcome) const;
    void notCreated(const UploadItem &item, const QString &reason, UploadOutcome &outcome) const;
    void outcomeUnknown(const UploadItem &item, UploadOutcome &outcome) const;
    bool isCancelled() const;
    void log(const QString &text, LogColour colour) const;

    GooglePhotosUploadDB &m_db;
    UploadTuning m_tuning;
    QNetworkAccessManager m_network;
    LogFunction m_log;
    std::function<bool()> m_isCancelled;
};
