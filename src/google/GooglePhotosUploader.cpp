/*
 * Uploads the media files of an export folder to Google Photos. uploadFolder lists and sorts the
 * eligible files, cuts them into groups of batchSize, and skips those the upload database already
 * holds. It streams each remaining file to the uploads endpoint, with retries set by UploadTuning,
 * to get an upload token. Then one batch-create per group turns those tokens into media items and
 * records the ones Google created. The log and stop callbacks are stored on the object by
 * uploadFolder, and the other methods read them from there. The failure paths all end in failed(),
 * so UploadOutcome's failed count covers not-created and unknown items too.
 */
#include "google/GooglePhotosUploader.h"

#include "google/BatchPairing.h"
#include "google/GoogleAnswers.h"
#include "google/GoogleConfig.h"
#include "google/GoogleOAuthManager.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/HttpExchange.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

// The media Google Photos takes, by lower-cased extension; anything else stays behind.
std::optional<QByteArray> uploadMimeType(const QString &fileName) {
    // The table is built once; its keys are lower case, so "IMG.JPG" gives suffix "JPG", looked up
    // as "jpg", and an extensionless or "tar.gz" file finds nothing.
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("jpg"), "image/jpeg"},      {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("png"), "image/png"},       {QStringLiteral("heic"), "image/heic"},
        {QStringLiteral("heif"), "image/heif"},     {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("webp"), "image/webp"},     {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("mov"), "video/quicktime"},
    };
    const auto it = types.constFind(QFileInfo(fileName).suffix().toLower());
    if (it == types.constEnd())
        return std::nullopt;
    return it.value();
}

// A file name may hold any character; control characters must not reach a header line.
QByteArray headerSafe(const QString &text) {
    QString safe = text;
    for (QChar &c : safe) {
        // Covers characters such as newline and tab, so "a\nb.jpg" is sent as "a_b.jpg".
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return safe.toUtf8();
}

Error unusableAddress(const QUrl &url) {
    return Error(QStringLiteral("Google Photos address is not usable: %1").arg(url.toString()));
}

} // namespace

GooglePhotosUploader::GooglePhotosUploader(GooglePhotosUploadDB &db, UploadTuning tuning, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_tuning(tuning) {}

QCoro::Task<UploadOutcome> GooglePhotosUploader::uploadFolder(QString folder, UploadAssetMap assets,
                                                              GoogleOAuthManager &oauth,
                                                              UploadProgress progress, LogFunction logLine,
                                                              std::function<bool()> stopRequested) {
    // Stored on the object because isCancelled() and log() are read by every step below, not only
    // here.
    m_log = std::move(logLine);
    m_isCancelled = std::move(stopRequested);
    const std::optional<QList<UploadItem>> items = eligibleFiles(folder, assets);
    // An unreadable or missing folder returns a default outcome before any observed count is
    // touched or isUploading is set.
    if (!items) {
        log(QStringLiteral("✗ Could not enumerate temp folder"), LogColour::Red);
        co_return UploadOutcome{};
    }
    const qint64 total = items->size();
    setTotalCount(total);
    setUploadedCount(0);
    setSkippedCount(0);
    setIsUploading(true);

    // Counted once for the message only. The batch loop asks again per item, so a later file with
    // the same UUID and a matching size as one recorded earlier in this run is skipped there but
    // not counted here.
    const qint64 alreadyUploaded = std::count_if(
        items->begin(), items->end(), [this](const UploadItem &item) { return isAlreadyUploaded(item); });
    if (alreadyUploaded > 0)
        log(QStringLiteral("↩ %1 file(s) already in Google Photos — skipping").arg(alreadyUploaded),
            LogColour::Secondary);
    // For example, 120 files with 20 recorded are logged as "Uploading 100 files … (20 already
    // uploaded)".
    log(QStringLiteral("Uploading %1 files to Google Photos (%2 already uploaded)…")
            .arg(total - alreadyUploaded)
            .arg(alreadyUploaded),
        LogColour::Secondary);

    UploadOutcome outcome;
    // With 120 items the batches start at 0, 50 and 100, and mid() gives the last one 20 items.
    for (qsizetype start = 0; start < items->size(); start += batchSize) {
        QList<UploadItem> skipped, toUpload;
        for (const UploadItem &item : items->mid(start, batchSize))
            (isAlreadyUploaded(item) ? skipped : toUpload).append(item);
        outcome.skipped += skipped.size();
        setSkippedCount(outcome.skipped);
        // Each skipped file still gets a progress call, so the caller's display moves on without
        // an upload.
        for (const UploadItem &item : skipped)
            progress(outcome.uploaded, outcome.skipped, total, QFileInfo(item.url).fileName());

        QStringList uploadTokens;
        QList<UploadItem> uploadedItems;
        for (const UploadItem &item : toUpload) {
            // A stop breaks only this batch's file loop. Tokens already gathered still go to
            // createBatch, and later batches still count their skipped files but upload nothing.
            if (isCancelled())
                break;
            const QString name = QFileInfo(item.url).fileName();
            setCurrentFile(name);
            progress(outcome.uploaded, outcome.skipped, total, name);
            const Result<QString> token = co_await uploadFile(item, oauth);
            // A file without a token is counted as failed and kept out of the batch-create.
            if (!token) {
                log(QStringLiteral("⚠ Failed to upload %1: %2").arg(name, token.error().message),
                    LogColour::Orange);
                failed(item, outcome);
                progress(outcome.uploaded, outcome.skipped, total, name);
                continue;
            }
            uploadTokens.append(*token);
            uploadedItems.append(item);
        }
        // No tokens means the whole batch was skipped, failed or stopped, so no batch-create is
        // sent.
        if (uploadTokens.isEmpty())
            continue;
        co_await createBatch(uploadTokens, uploadedItems, oauth, outcome);
        // Set only after the batch-create, since only items Google created count as uploaded.
        setUploadedCount(outcome.uploaded);
        progress(outcome.uploaded, outcome.skipped, total, currentFile());
    }
    setIsUploading(false);
    co_return outcome;
}

std::optional<QList<UploadItem>> GooglePhotosUploader::eligibleFiles(const QString &folder,
                                                                     const UploadAssetMap &assets) const {
    const QFileInfo root(folder);
    // nullopt marks a folder that cannot be read; an empty readable folder gives an empty list and
    // a run with a total of 0.
    if (!root.isDir() || !root.isReadable())
        return std::nullopt;
    // Without QDir::Hidden the iterator neither lists hidden files nor enters hidden folders.
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    // Sorting fixes the batch contents and the log order whatever order the directory listing
    // returns.
    paths.sort();

    QList<UploadItem> items;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (!uploadMimeType(file.fileName()))
            continue;
        // QFileInfo reports 0 when the size cannot be read, and the upload database treats 0 as
        // matching any recorded size.
        items.append({path, assets.assetUUID(file), file.size()});
    }
    return items;
}

void GooglePhotosUploader::failed(const UploadItem &item, UploadOutcome &outcome) const {
    // Every failure kind ends here, so failedFiles gets one name per failure.
    ++outcome.failed;
    outcome.failedFiles.append(QFileInfo(item.url).fileName());
    outcome.failedAssets.insert(item.assetUUID);
}

// A file whose bytes arrived but that Google did not turn into a media item.
void GooglePhotosUploader::notCreated(const UploadItem &item, const QString &reason,
                                      UploadOutcome &outcome) const {
    const QString name = QFileInfo(item.url).fileName();
    // batchFailed passes an empty reason because it has already logged the batch's error once.
    log(reason.isEmpty() ? QStringLiteral("⚠ Google Photos did not create %1").arg(name)
                         : QStringLiteral("⚠ Google Photos did not create %1: %2").arg(name, oneLine(reason)),
        LogColour::Orange);
    failed(item, outcome);
}

void GooglePhotosUploader::batchFailed(const Error &error, const QList<UploadItem> &items,
                                       UploadOutcome &outcome) const {
    log(QStringLiteral("⚠ Batch create failed: %1").arg(error.message), LogColour::Orange);
    for (const UploadItem &item : items)
        notCreated(item, {}, outcome);
}

// Google may or may not have made a media item of it; it is not recorded, so a later run
// uploads it again.
void GooglePhotosUploader::outcomeUnknown(const UploadItem &item, UploadOutcome &outcome) const {
    log(QStringLiteral("⚠ Outcome unknown for %1: Google Photos may have created it")
            .arg(QFileInfo(item.url).fileName()),
        LogColour::Orange);
    // An unknown outcome also counts as failed, so unknown is a part of the failed total.
    ++outcome.unknown;
    failed(item, outcome);
}

bool GooglePhotosUploader::isAlreadyUploaded(const UploadItem &item) const {
    return m_db.isUploaded(item.assetUUID, item.fileSize);
}

QCoro::Task<Result<QString>> GooglePhotosUploader::uploadFile(UploadItem item, GoogleOAuthManager &oauth) {
    const QString name = QFileInfo(item.url).fileName();
    // retry counts attempts from 1, and the token is fetched each round because a wait may outlast
    // the previous access token.
    for (int retry = 1;; ++retry) {
        const Result<QString> accessToken = co_await oauth.validAccessToken();
        if (!accessToken)
            co_return accessToken.error();
        const Result<HttpResponse> answer = co_await sendBytes(item, *accessToken);
        // A transport error and an answer without a token become the same kind of Result, so one
        // retry decision covers both.
        Result<QString> uploadToken = answer ? readUploadToken(*answer) : Result<QString>(answer.error());
        if (uploadToken)
            co_return uploadToken;
        // retryDelay gets the attempt number, the answer and the current UTC time; no delay means
        // the failure is final and the last error is returned.
        const std::optional<std::chrono::milliseconds> delay =
            m_tuning.retryDelay(retry, answer, QDateTime::currentDateTimeUtc());
        if (!delay || isCancelled())
            co_return uploadToken;
        // The delay is logged in seconds, so 1500 ms reads "1.5 s".
        log(QStringLiteral("↻ %1: %2 — trying again in %3 s")
                .arg(name, uploadToken.error().message)
                .arg(double(delay->count()) / 1000.0),
            LogColour::Secondary);
        co_await waitUnlessStopped(*delay);
        // A stop during the wait returns the last error, so the file is counted as failed.
        if (isCancelled())
            co_return uploadToken;
    }
}

// A stop ends the wait within a quarter of a second, however long Google asked to wait.
QCoro::Task<> GooglePhotosUploader::waitUnlessStopped(std::chrono::milliseconds delay) {
    QElapsedTimer waited;
    waited.start();
    // The wait is cut into steps of at most 250 ms, checking for a stop between them; a 600 ms
    // delay runs as 250, 250 and 100 ms.
    while (!isCancelled() && std::chrono::milliseconds(waited.elapsed()) < delay) {
        // A new single-shot timer each round; co_await resumes the coroutine when it fires.
        QTimer step;
        step.setSingleShot(true);
        step.setTimerType(Qt::PreciseTimer);
        const auto left = delay - std::chrono::milliseconds(waited.elapsed());
        step.start(std::min(left, std::chrono::milliseconds(250)));
        co_await step;
    }
}

QCoro::Task<Result<HttpResponse>> GooglePhotosUploader::sendBytes(UploadItem item, QString accessToken) {
    const QUrl endpoint = GoogleConfig::uploadsEndpoint();
    // An endpoint rejected here gets an error before the file is opened or the token goes into a
    // header.
    if (!isTrustedEndpoint(endpoint))
        co_return unusableAddress(endpoint);
    // Streamed from disk: a video of many gigabytes never sits in memory whole.
    auto file = std::make_unique<QFile>(item.url);
    // An open failure becomes an Error carrying the file's message, and uploadFile hands it to
    // retryDelay like any other failure.
    if (!file->open(QIODevice::ReadOnly))
        co_return Error(file->errorString());

    const QString name = QFileInfo(item.url).fileName();
    QNetworkRequest request(endpoint);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader("Content-Type", "application/octet-stream");
    request.setRawHeader("X-Goog-Upload-Protocol", "raw");
    request.setRawHeader("X-Goog-Upload-File-Name", headerSafe(name));
    request.setRawHeader("X-Goog-Upload-Content-Type",
                         uploadMimeType(name).value_or("application/octet-stream"));
    const HttpLimits limits{.timeout = m_tuning.transferTimeout};
    // The open file is handed over as the request body, so it stays open only while the request
    // runs.
    co_return co_await sendHttpRequest(m_network, request, "POST",
                                       std::unique_ptr<QIODevice>(std::move(file)), limits);
}

QCoro::Task<> GooglePhotosUploader::createBatch(QStringList uploadTokens, QList<UploadItem> items,
                                                GoogleOAuthManager &oauth, UploadOutcome &outcome) {
    // One token serves the whole batch-create; if it cannot be had, every item in the batch is
    // marked not created.
    const Result<QString> accessToken = co_await oauth.validAccessToken();
    if (!accessToken) {
        batchFailed(accessToken.error(), items, outcome);
        co_return;
    }
    const Result<HttpResponse> answer = co_await sendBatchCreate(uploadTokens, *accessToken);
    // An error after which the request may have reached Google marks every item unknown and
    // records nothing. Other errors fall through to batchFailed.
    if (!answer && mayHaveArrived(answer.error())) {
        log(QStringLiteral("⚠ Batch create outcome unknown: %1. Its %2 file(s) are not recorded; a later "
                           "export uploads them again, so some may appear twice in Google Photos.")
                .arg(answer.error().message)
                .arg(items.size()),
            LogColour::Orange);
        for (const UploadItem &item : items)
            outcomeUnknown(item, outcome);
        co_return;
    }
    const Result<QList<MediaItemResult>> results =
        answer ? readBatchCreateAnswer(*answer) : Result<QList<MediaItemResult>>(answer.error());
    if (!results) {
        batchFailed(results.error(), items, outcome);
        co_return;
    }

    // The loop below reads pairing.items by the same index as items, so the pairing must give one
    // fate per uploaded token, in the same order.
    const BatchPairing pairing = pairBatchResults(uploadTokens, *results);
    for (const QString &token : pairing.strayTokens)
        log(QStringLiteral(
                "⚠ Google Photos answered for an upload it was not sent (%1) — nothing recorded for it")
                .arg(oneLine(token.left(40))),
            LogColour::Orange);
    if (pairing.resultsWithoutToken >= 1)
        log(QStringLiteral("⚠ %1 result(s) from Google Photos named no upload — nothing recorded for them")
                .arg(pairing.resultsWithoutToken),
            LogColour::Orange);
    if (pairing.unpairable)
        log(QStringLiteral(
                "⚠ Google Photos answered %1 result(s) for %2 item(s) without naming them — nothing "
                "recorded for this batch")
                .arg(results->size())
                .arg(items.size()),
            LogColour::Orange);
    QList<GooglePhotosUploadDB::Entry> entries;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ItemFate &fate = pairing.items.at(i);
        // Created items are recorded, NotCreated items fail with Google's message, and any other
        // fate is treated as an unknown outcome.
        if (fate.kind == ItemFate::Created)
            entries.append({items.at(i).assetUUID, items.at(i).fileSize});
        else if (fate.kind == ItemFate::NotCreated)
            notCreated(items.at(i), fate.message, outcome);
        else
            outcomeUnknown(items.at(i), outcome);
    }
    // The created items are written after each batch, so a stop or exit later in the run keeps
    // this batch's records.
    outcome.uploaded += entries.size();
    // recordUploads rewrites the whole file, so a batch with nothing created skips the write.
    if (!entries.isEmpty())
        m_db.recordUploads(entries);
    // A batch where any item failed does not read as a success.
    if (entries.size() == items.size())
        log(QStringLiteral("✓ Batch uploaded: %1 items").arg(entries.size()), LogColour::Green);
    else
        log(QStringLiteral("⚠ Batch uploaded: %1 of %2 items").arg(entries.size()).arg(items.size()),
            LogColour::Orange);
}

QCoro::Task<Result<HttpResponse>> GooglePhotosUploader::sendBatchCreate(QStringList uploadTokens,
                                                                        QString accessToken) {
    const QUrl endpoint = GoogleConfig::batchCreateEndpoint();
    if (!isTrustedEndpoint(endpoint))
        co_return unusableAddress(endpoint);
    // The body reads {"newMediaItems":[{"simpleMediaItem":{"uploadToken":"t1"}},…]}, one entry per
    // token in the order given.
    QJsonArray newMediaItems;
    for (const QString &token : uploadTokens)
        newMediaItems.append(QJsonObject{
            {QStringLiteral("simpleMediaItem"), QJsonObject{{QStringLiteral("uploadToken"), token}}}});
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("newMediaItems"), newMediaItems}})
                                .toJson(QJsonDocument::Compact);

    QNetworkRequest request(endpoint);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    // A fresh connection: one the server closed while idle would lose the request.
    m_network.clearConnectionCache();
    const HttpLimits limits{.timeout = m_tuning.transferTimeout};
    co_return co_await sendHttpRequest(m_network, request, "POST", body, limits);
}

bool GooglePhotosUploader::isCancelled() const {
    // Without a stop callback the upload is never cancelled.
    return m_isCancelled && m_isCancelled();
}

void GooglePhotosUploader::log(const QString &text, LogColour colour) const {
    // Without a log callback, messages are dropped.
    if (m_log)
        m_log(text, colour);
}
