#include "google/GooglePhotosUploader.h"

#include "google/GoogleAnswers.h"
#include "google/GoogleConfig.h"
#include "google/GoogleOAuthManager.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/HttpExchange.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

#include <algorithm>

namespace {

// The media Google Photos takes, by lower-cased extension; anything else stays behind.
std::optional<QByteArray> uploadMimeType(const QString &fileName) {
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
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return safe.toUtf8();
}

Error unusableAddress(const QUrl &url) {
    return Error(QStringLiteral("Google Photos address is not usable: %1").arg(url.toString()));
}

} // namespace

GooglePhotosUploader::GooglePhotosUploader(GooglePhotosUploadDB &db, QObject *parent)
    : QObject(parent)
    , m_db(db) {}

QCoro::Task<UploadOutcome> GooglePhotosUploader::uploadFolder(QString folder, UploadAssetMap assets,
                                                              GoogleOAuthManager &oauth,
                                                              UploadProgress progress, LogFunction logLine,
                                                              std::function<bool()> stopRequested) {
    m_log = std::move(logLine);
    m_isCancelled = std::move(stopRequested);
    const std::optional<QList<UploadItem>> items = eligibleFiles(folder, assets);
    if (!items) {
        log(QStringLiteral("✗ Could not enumerate temp folder"), LogColour::Red);
        co_return UploadOutcome{};
    }
    const qint64 total = items->size();
    setTotalCount(total);
    setUploadedCount(0);
    setSkippedCount(0);
    setIsUploading(true);

    const qint64 alreadyUploaded = std::count_if(
        items->begin(), items->end(), [this](const UploadItem &item) { return isAlreadyUploaded(item); });
    if (alreadyUploaded > 0)
        log(QStringLiteral("↩ %1 file(s) already in Google Photos — skipping").arg(alreadyUploaded),
            LogColour::Secondary);
    log(QStringLiteral("Uploading %1 files to Google Photos (%2 already uploaded)…")
            .arg(total - alreadyUploaded)
            .arg(alreadyUploaded),
        LogColour::Secondary);

    UploadOutcome outcome;
    for (qsizetype start = 0; start < items->size(); start += batchSize) {
        QList<UploadItem> skipped, toUpload;
        for (const UploadItem &item : items->mid(start, batchSize))
            (isAlreadyUploaded(item) ? skipped : toUpload).append(item);
        outcome.skipped += skipped.size();
        setSkippedCount(outcome.skipped);
        for (const UploadItem &item : skipped)
            progress(outcome.uploaded, outcome.skipped, total, QFileInfo(item.url).fileName());

        QStringList uploadTokens;
        QList<UploadItem> uploadedItems;
        for (const UploadItem &item : toUpload) {
            if (isCancelled())
                break;
            const QString name = QFileInfo(item.url).fileName();
            setCurrentFile(name);
            progress(outcome.uploaded, outcome.skipped, total, name);
            Result<QString> token = co_await oauth.validAccessToken();
            if (token)
                token = co_await uploadFile(item, *token);
            if (!token) {
                log(QStringLiteral("⚠ Failed to upload %1: %2").arg(name, token.error().message),
                    LogColour::Orange);
                ++outcome.failed;
                outcome.failedFiles.append(name);
                progress(outcome.uploaded, outcome.skipped, total, name);
                continue;
            }
            uploadTokens.append(*token);
            uploadedItems.append(item);
        }
        if (uploadTokens.isEmpty())
            continue;

        const Result<QString> accessToken = co_await oauth.validAccessToken();
        Result<QList<bool>> created = accessToken ? Result<QList<bool>>(QList<bool>{}) : accessToken.error();
        if (accessToken)
            created = co_await createMediaItems(uploadTokens, *accessToken);
        if (!created) {
            log(QStringLiteral("⚠ Batch create failed: %1").arg(created.error().message), LogColour::Orange);
            for (const UploadItem &item : std::as_const(uploadedItems))
                notCreated(QFileInfo(item.url).fileName(), outcome);
            progress(outcome.uploaded, outcome.skipped, total, currentFile());
            continue;
        }
        QList<GooglePhotosUploadDB::Entry> entries;
        for (qsizetype i = 0; i < uploadedItems.size(); ++i) {
            if (i < created->size() && created->at(i))
                entries.append({uploadedItems.at(i).assetUUID, uploadedItems.at(i).fileSize});
            else
                notCreated(QFileInfo(uploadedItems.at(i).url).fileName(), outcome);
        }
        outcome.uploaded += entries.size();
        setUploadedCount(outcome.uploaded);
        log(QStringLiteral("✓ Batch uploaded: %1 items").arg(entries.size()), LogColour::Green);
        if (!entries.isEmpty())
            m_db.recordUploads(entries);
        progress(outcome.uploaded, outcome.skipped, total, currentFile());
    }
    setIsUploading(false);
    co_return outcome;
}

std::optional<QList<UploadItem>> GooglePhotosUploader::eligibleFiles(const QString &folder,
                                                                     const UploadAssetMap &assets) const {
    const QFileInfo root(folder);
    if (!root.isDir() || !root.isReadable())
        return std::nullopt;
    // Without QDir::Hidden the iterator neither lists hidden files nor enters hidden folders.
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();

    QList<UploadItem> items;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (!uploadMimeType(file.fileName()))
            continue;
        items.append({path, assets.assetUUID(file), file.size()});
    }
    return items;
}

// A file whose bytes arrived but that Google did not turn into a media item.
void GooglePhotosUploader::notCreated(const QString &name, UploadOutcome &outcome) const {
    log(QStringLiteral("⚠ Google Photos did not create %1").arg(name), LogColour::Orange);
    ++outcome.failed;
    outcome.failedFiles.append(name);
}

bool GooglePhotosUploader::isAlreadyUploaded(const UploadItem &item) const {
    return m_db.isUploaded(item.assetUUID, item.fileSize);
}

QCoro::Task<Result<QString>> GooglePhotosUploader::uploadFile(UploadItem item, QString accessToken) {
    const QUrl endpoint = GoogleConfig::uploadsEndpoint();
    if (!isTrustedEndpoint(endpoint))
        co_return unusableAddress(endpoint);
    // Streamed from disk: a video of many gigabytes never sits in memory whole.
    QFile file(item.url);
    if (!file.open(QIODevice::ReadOnly))
        co_return Error(file.errorString());

    const QString name = QFileInfo(item.url).fileName();
    QNetworkRequest request(endpoint);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader("Content-Type", "application/octet-stream");
    request.setRawHeader("X-Goog-Upload-Protocol", "raw");
    request.setRawHeader("X-Goog-Upload-File-Name", headerSafe(name));
    request.setRawHeader("X-Goog-Upload-Content-Type",
                         uploadMimeType(name).value_or("application/octet-stream"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
    const Result<HttpResponse> response = co_await sendHttpRequest(m_network, request, "POST", {}, &file);
    if (!response)
        co_return response.error();

    co_return readUploadToken(*response);
}

QCoro::Task<Result<QList<bool>>> GooglePhotosUploader::createMediaItems(QStringList uploadTokens,
                                                                        QString accessToken) {
    const QUrl endpoint = GoogleConfig::batchCreateEndpoint();
    if (!isTrustedEndpoint(endpoint))
        co_return unusableAddress(endpoint);
    QJsonArray newMediaItems;
    for (const QString &token : uploadTokens)
        newMediaItems.append(QJsonObject{
            {QStringLiteral("simpleMediaItem"), QJsonObject{{QStringLiteral("uploadToken"), token}}}});
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("newMediaItems"), newMediaItems}})
                                .toJson(QJsonDocument::Compact);

    QNetworkRequest request(endpoint);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    const Result<HttpResponse> response = co_await sendHttpRequest(m_network, request, "POST", body);
    if (!response)
        co_return response.error();

    co_return readBatchCreateAnswer(*response);
}

bool GooglePhotosUploader::isCancelled() const {
    return m_isCancelled && m_isCancelled();
}

void GooglePhotosUploader::log(const QString &text, LogColour colour) const {
    if (m_log)
        m_log(text, colour);
}
