/*
 * Runs GooglePhotosUploader against the fake Google of GoogleFixture, whose connection is signed
 * in. Each test places files under the export folder, may script the fake's answers to byte
 * uploads and batch creates or change the upload records, and then makes an UploadRun. An
 * UploadRun awaits one uploadFolder call over the folder, collects its progress calls and sends
 * its log lines to the engine. The checks cover the requests and batches the fake saw, the outcome
 * counts, the records left in the upload database and the lines logged.
 */
#include "support/TestEnvironment.h"

#include "GoogleFixture.h"
#include "google/GooglePhotosUploadDB.h"
#include "google/GooglePhotosUploader.h"

#include "support/AwaitTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using namespace std::chrono_literals;

// Lets FakeResponse serve as a QTest data column.
Q_DECLARE_METATYPE(FakeResponse)

namespace {

struct ProgressCall {
    qint64 uploaded, skipped, total;
    QString fileName;
};

// One upload run of the fixture's folder, with its progress calls.
struct UploadRun {
    // The uploader writes to the fixture's upload database. An engine a test has already made is
    // reused, so a test that cancels through its engine stops this run.
    explicit UploadRun(GoogleFixture &f, UploadAssetMap assets = {}, UploadTuning tuning = quick())
        : uploader(f.base.googleDB, tuning) {
        OrvaneViewModel &engine = f.base.engine ? *f.base.engine : f.base.makeEngine();
        // The constructor blocks until the run ends, so outcome and calls are final when it
        // returns.
        outcome = awaitTask(uploader.uploadFolder(
            f.folder, assets, *f.oauth,
            [this](qint64 u, qint64 s, qint64 t, const QString &name) {
                calls.append({u, s, t, name});
            },
            [&engine](const QString &text, LogColour colour) { engine.appendLog(text, colour); },
            [&engine] { return engine.isCancelled(); }));
    }
    // Retries at once; a request without an answer gives up after a second.
    static UploadTuning quick() {
        // Retries follow almost at once, and a request with no answer fails after one second; this
        // keeps retry rows fast.
        UploadTuning tuning;
        tuning.firstDelay = 1ms;
        tuning.transferTimeout = 1s;
        return tuning;
    }

    GooglePhotosUploader uploader;
    UploadOutcome outcome;
    QList<ProgressCall> calls;
};

// In a table of answers: the fake's own upload token.
const FakeResponse aToken{0, {}};

// Joins the tokens of all batches in the order they were created.
QStringList allTokens(const QList<QStringList> &batches) {
    QStringList tokens;
    for (const QStringList &batch : batches)
        tokens += batch;
    return tokens;
}

QString uploadedName(const RecordedRequest &upload) {
    return QString::fromUtf8(upload.header("X-Goog-Upload-File-Name"));
}

} // namespace

class GooglePhotosUploaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void uploadsInBatchesOfFifty();
    void mediaTypeFollowsTheExtension_data();
    void mediaTypeFollowsTheExtension();
    void otherAndHiddenFilesStayBehind();
    void missingFolderIsReported();
    void filesMapToTheirAssetsAndRecordedOnesAreSkipped();
    void batchResultsDecideWhatIsRecorded_data();
    void batchResultsDecideWhatIsRecorded();
    void failedUploadsAreCountedAndTheRestGoesOn();
    void batchWithoutAnyUploadIsNotCreated();
    void signedOutEveryFileFails();
    void failedBatchCountsItsFilesAndTheNextBatchGoesOn();
    void everyRequestAsksForAFreshToken();
    void stopEndsTheUploadBeforeTheNextFile();
    void stopEndsTheWaitBeforeARetry();
    void resultsInAnotherOrderRecordExactlyTheCreatedItems();
    void byteUploadsCountOnlyWholeSuccessfulAnswers_data();
    void byteUploadsCountOnlyWholeSuccessfulAnswers();
    void batchCreateReachesGoogleOnce_data();
    void batchCreateReachesGoogleOnce();
};

void GooglePhotosUploaderTest::uploadsInBatchesOfFifty() {
    GoogleFixture f;
    for (int i = 0; i < 120; ++i)
        f.addFile(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')), QByteArray::number(i));
    UploadRun run(f);

    QCOMPARE(run.outcome.uploaded, 120);
    QCOMPARE(run.outcome.failed, 0);
    const QList<QStringList> batches = f.google->batches();
    // 120 files make batches of 50, 50 and 20.
    QCOMPARE(batches.size(), 3);
    QCOMPARE(batches.at(0).size(), 50);
    QCOMPARE(batches.at(1).size(), 50);
    QCOMPARE(batches.at(2).size(), 20);
    QCOMPARE(batches.at(0).first(), QStringLiteral("upload-000.jpg"));
    QCOMPARE(f.base.googleDB.records().size(), 120);
    // Without an asset map, a file is recorded under its own name; "119.jpg" holds "119", which is
    // 3 bytes.
    QVERIFY(f.base.googleDB.isUploaded(QStringLiteral("119.jpg"), 3));
    QCOMPARE(run.uploader.uploadedCount(), 120);
    QVERIFY(!run.uploader.isUploading());

    const QStringList log = f.base.logTexts();
    QCOMPARE(log.first(), QStringLiteral("Uploading 120 files to Google Photos (0 already uploaded)…"));
    // One line is logged for each full batch.
    QCOMPARE(log.count(QStringLiteral("✓ Batch uploaded: 50 items")), 2);
    QVERIFY(log.contains(QStringLiteral("✓ Batch uploaded: 20 items")));
    QCOMPARE(run.calls.last().uploaded, 120);
    QCOMPARE(run.calls.last().total, 120);

    // Bytes travel as they are on disk; every request carries the bearer token.
    const RecordedRequest first = f.google->uploads().first();
    // The first upload is 000.jpg, and its body is that file's content, "0".
    QCOMPARE(first.body, QByteArray("0"));
    QCOMPARE(first.header("Authorization"), QByteArray("Bearer access-1"));
    QCOMPARE(first.header("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(first.header("X-Goog-Upload-Protocol"), QByteArray("raw"));
    const RecordedRequest batch =
        f.google->http.requestsTo(QStringLiteral("/v1/mediaItems:batchCreate")).first();
    QCOMPARE(batch.header("Authorization"), QByteArray("Bearer access-1"));
    // The batch create names the upload tokens in file order.
    QVERIFY(batch.body.startsWith(
        "{\"newMediaItems\":[{\"simpleMediaItem\":{\"uploadToken\":\"upload-000.jpg\"}}"));
}

void GooglePhotosUploaderTest::mediaTypeFollowsTheExtension_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("mimeType");
    QTest::newRow("JPG upper case") << QStringLiteral("IMG_0001.JPG") << QByteArray("image/jpeg");
    QTest::newRow("jpeg") << QStringLiteral("a.jpeg") << QByteArray("image/jpeg");
    QTest::newRow("png") << QStringLiteral("a.png") << QByteArray("image/png");
    QTest::newRow("heic") << QStringLiteral("a.HEIC") << QByteArray("image/heic");
    QTest::newRow("heif") << QStringLiteral("a.heif") << QByteArray("image/heif");
    QTest::newRow("gif") << QStringLiteral("a.gif") << QByteArray("image/gif");
    QTest::newRow("webp") << QStringLiteral("a.webp") << QByteArray("image/webp");
    QTest::newRow("mp4") << QStringLiteral("a.mp4") << QByteArray("video/mp4");
    QTest::newRow("mov") << QStringLiteral("a.MOV") << QByteArray("video/quicktime");
}

void GooglePhotosUploaderTest::mediaTypeFollowsTheExtension() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, mimeType);
    GoogleFixture f;
    // The file sits in nested folders, but only its own name is sent.
    f.addFile(QStringLiteral("2020/01/") + fileName);
    UploadRun run(f);
    QCOMPARE(run.outcome.uploaded, 1);
    QCOMPARE(uploadedName(f.google->uploads().first()), fileName);
    QCOMPARE(f.google->uploads().first().header("X-Goog-Upload-Content-Type"), mimeType);
}

void GooglePhotosUploaderTest::otherAndHiddenFilesStayBehind() {
    GoogleFixture f;
    f.addFile(QStringLiteral("notes.txt"));
    f.addFile(QStringLiteral("report.json"));
    f.addFile(QStringLiteral(".hidden.jpg"));
    f.addFile(QStringLiteral(".cache/inside.jpg"));
    UploadRun run(f);

    // Text and JSON files, a hidden file and a file inside a hidden folder are all left out, so no
    // request is made.
    QCOMPARE(run.outcome.uploaded + run.outcome.skipped + run.outcome.failed, 0);
    QCOMPARE(run.uploader.totalCount(), 0);
    QCOMPARE(f.google->http.requests.size(), 0);
    QCOMPARE(f.base.logTexts(),
             QStringList{QStringLiteral("Uploading 0 files to Google Photos (0 already uploaded)…")});
}

void GooglePhotosUploaderTest::missingFolderIsReported() {
    GoogleFixture f;
    // The folder does not exist.
    f.folder = f.base.dir.filePath(QStringLiteral("gone"));
    UploadRun run(f);
    QCOMPARE(run.outcome.uploaded + run.outcome.skipped + run.outcome.failed, 0);
    const LogLines expected{{QStringLiteral("✗ Could not enumerate temp folder"), LogColour::Red}};
    // Equality means this red line is the only line, not even the "Uploading" line is logged.
    QCOMPARE(f.base.engine->logLines(), expected);
}

// Traced case by case: a.jpg (4 bytes) maps to uuid-a by name, and unknown.jpg (2) has no asset,
// so it is recorded under its file name. The two IMG_0001.JPG files map by path to their own
// uuids, ahead of the name mapping. uuid-size0 (recorded size 0) and uuid-same (3 = 3) are
// skipped. uuid-changed (4 ≠ 7) is uploaded again and now records 7. That gives 5 uploads and 2
// skips.
void GooglePhotosUploaderTest::filesMapToTheirAssetsAndRecordedOnesAreSkipped() {
    GoogleFixture f;
    f.addFile(QStringLiteral("a.jpg"), "aaaa");
    f.addFile(QStringLiteral("unknown.jpg"), "uu");
    const QString firstCamera = f.addFile(QStringLiteral("2019/05/IMG_0001.JPG"), "one");
    const QString secondCamera = f.addFile(QStringLiteral("2021/07/IMG_0001.JPG"), "two");
    f.addFile(QStringLiteral("size-unknown.jpg"), "12345");
    f.addFile(QStringLiteral("same-size.jpg"), "123");
    f.addFile(QStringLiteral("changed.jpg"), "1234567");
    // Recorded before the run, so these records decide what is skipped.
    f.base.googleDB.recordUploads({{QStringLiteral("uuid-size0"), 0},
                                   {QStringLiteral("uuid-same"), 3},
                                   {QStringLiteral("uuid-changed"), 4}});
    UploadAssetMap assets;
    for (const auto &[name, uuid] : {std::pair{"a.jpg", "uuid-a"},
                                     {"IMG_0001.JPG", "uuid-by-name"},
                                     {"size-unknown.jpg", "uuid-size0"},
                                     {"same-size.jpg", "uuid-same"},
                                     {"changed.jpg", "uuid-changed"}})
        assets.addOriginalName(QString::fromUtf8(name), QString::fromUtf8(uuid));
    // Path mappings tell apart the two files that share the name IMG_0001.JPG.
    assets.addFile(firstCamera, QStringLiteral("uuid-camera-1"));
    assets.addFile(secondCamera, QStringLiteral("uuid-camera-2"));
    UploadRun run(f, assets);

    QCOMPARE(run.outcome.uploaded, 5);
    QCOMPARE(run.outcome.skipped, 2);
    QCOMPARE(run.uploader.skippedCount(), 2);
    const QStringList log = f.base.logTexts();
    // The skip count is logged before the "Uploading" line.
    QCOMPARE(log.at(0), QStringLiteral("↩ 2 file(s) already in Google Photos — skipping"));
    QCOMPARE(log.at(1), QStringLiteral("Uploading 5 files to Google Photos (2 already uploaded)…"));
    const auto &records = f.base.googleDB.records();
    QCOMPARE(records.value(QStringLiteral("uuid-a")).fileSize, 4);
    QCOMPARE(records.value(QStringLiteral("unknown.jpg")).fileSize, 2);
    QCOMPARE(records.value(QStringLiteral("uuid-camera-1")).fileSize, 3);
    QCOMPARE(records.value(QStringLiteral("uuid-camera-2")).fileSize, 3);
    QCOMPARE(records.value(QStringLiteral("uuid-changed")).fileSize, 7);
    // The name mapping is never used, since both files that carry that name have a path mapping.
    QVERIFY(!records.contains(QStringLiteral("uuid-by-name")));
    // Skipped files report progress with the skipped count already raised.
    QCOMPARE(run.calls.first().skipped, 2);
}

// Only an integer code 3 whose message is neither "OK" nor "Success" marks an item as not created;
// a missing code, code 0 and the string "3" all count as created.
void GooglePhotosUploaderTest::batchResultsDecideWhatIsRecorded_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("created");
    QTest::newRow("code 3, other message")
        << QByteArray(R"({"code":3,"message":"Failed: bad media"})") << false;
    QTest::newRow("code 3, no message") << QByteArray(R"({"code":3})") << false;
    QTest::newRow("code 3, OK") << QByteArray(R"({"code":3,"message":"OK"})") << true;
    QTest::newRow("code 3, Success") << QByteArray(R"({"code":3,"message":"Success"})") << true;
    QTest::newRow("code 0") << QByteArray(R"({"code":0,"message":"odd"})") << true;
    QTest::newRow("code not an integer") << QByteArray(R"({"code":"3","message":"odd"})") << true;
    QTest::newRow("no code") << QByteArray(R"({"message":"odd"})") << true;
}

void GooglePhotosUploaderTest::batchResultsDecideWhatIsRecorded() {
    QFETCH(QByteArray, status);
    QFETCH(bool, created);
    GoogleFixture f;
    for (int i = 0; i < 50; ++i)
        f.addFile(QStringLiteral("%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    // The row's status is given to the item at index 2, which is 02.jpg's token.
    f.google->batchAnswer = [status](const QStringList &tokens) {
        return batchResults(tokens, {{2, status}});
    };
    UploadRun run(f);

    // A rejected item leaves 49 of the 50 files uploaded and recorded.
    const int expected = created ? 50 : 49;
    QCOMPARE(run.outcome.uploaded, expected);
    // A rejected item is a failure, and named.
    QCOMPARE(run.outcome.failedFiles, created ? QStringList{} : QStringList{"02.jpg"});
    QCOMPARE(run.outcome.failed, created ? 0 : 1);
    QCOMPARE(f.base.logTexts().filter(QStringLiteral("⚠ Google Photos did not create 02.jpg")).size(),
             created ? 0 : 1);
    QCOMPARE(run.uploader.uploadedCount(), expected);
    QCOMPARE(f.base.googleDB.records().contains(QStringLiteral("02.jpg")), created);
    QCOMPARE(f.base.googleDB.records().size(), expected);
    // A batch where an item failed is not reported as a success.
    QVERIFY(f.base.engine->logLines().contains(
        created ? LogLine{QStringLiteral("✓ Batch uploaded: 50 items"), LogColour::Green}
                : LogLine{QStringLiteral("⚠ Batch uploaded: 49 of 50 items"), LogColour::Orange}));
}

void GooglePhotosUploaderTest::failedUploadsAreCountedAndTheRestGoesOn() {
    GoogleFixture f;
    f.addFile(QStringLiteral("a.jpg"));
    f.addFile(QStringLiteral("b.jpg"));
    f.addFile(QStringLiteral("c.jpg"));
    // The fake answers b.jpg's upload with an empty token, so b.jpg fails and is left out of the
    // batch.
    f.google->emptyTokenFor = {QStringLiteral("b.jpg")};
    UploadRun run(f);

    QCOMPARE(run.outcome.uploaded, 2);
    QCOMPARE(run.outcome.failed, 1);
    const QList<QStringList> expected{{QStringLiteral("upload-a.jpg"), QStringLiteral("upload-c.jpg")}};
    QCOMPARE(f.google->batches(), expected);
    QVERIFY(f.base.engine->logLines().contains(
        LogLine{QStringLiteral("⚠ Failed to upload b.jpg: No upload token returned from Google"),
                LogColour::Orange}));
    QVERIFY(!f.base.googleDB.records().contains(QStringLiteral("b.jpg")));
}

void GooglePhotosUploaderTest::batchWithoutAnyUploadIsNotCreated() {
    GoogleFixture f;
    f.addFile(QStringLiteral("a.jpg"));
    f.addFile(QStringLiteral("b.jpg"));
    f.google->emptyTokenFor = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
    UploadRun run(f);
    QCOMPARE(run.outcome.failed, 2);
    // With no token collected, no batch create is sent.
    QCOMPARE(f.google->batches().size(), 0);
}

void GooglePhotosUploaderTest::signedOutEveryFileFails() {
    GoogleFixture f;
    f.addFile(QStringLiteral("a.jpg"));
    f.addFile(QStringLiteral("b.mov"));
    f.signOut();
    // Signing out may itself make requests; the run must add none.
    const qsizetype requestsBefore = f.google->http.requests.size();
    UploadRun run(f);

    QCOMPARE(run.outcome.failed, 2);
    QCOMPARE(run.outcome.uploaded, 0);
    QCOMPARE(f.google->http.requests.size(), requestsBefore);
    QVERIFY(f.base.logTexts().contains(QStringLiteral("⚠ Failed to upload b.mov: Not signed in to Google")));
    QVERIFY(f.base.googleDB.records().isEmpty());
}

void GooglePhotosUploaderTest::failedBatchCountsItsFilesAndTheNextBatchGoesOn() {
    GoogleFixture f;
    // 55 files make a batch of 50 and a batch of 5.
    for (int i = 0; i < 55; ++i)
        f.addFile(QStringLiteral("%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    int batchCalls = 0;
    f.google->batchAnswer = [&batchCalls](const QStringList &tokens) {
        // Only the first batch create gets an HTML error page; the second is answered normally.
        return ++batchCalls == 1 ? FakeResponse{500, "<html>Server error</html>"} : batchResults(tokens);
    };
    UploadRun run(f);

    // Every file of the failed batch is counted as failed, and the next batch still runs.
    QCOMPARE(run.outcome.failed, 50);
    QCOMPARE(run.outcome.failedFiles.size(), 50);
    QVERIFY(f.base.logTexts().contains(QStringLiteral("⚠ Google Photos did not create 49.jpg")));
    QCOMPARE(run.outcome.uploaded, 5);
    QCOMPARE(f.base.googleDB.records().size(), 5);
    // An error page is named by its status, never by what a JSON parser made of it.
    QVERIFY(f.base.logTexts().contains(
        QStringLiteral("⚠ Batch create failed: Google Photos had a problem on its side (HTTP 500)")));
}

void GooglePhotosUploaderTest::everyRequestAsksForAFreshToken() {
    GoogleFixture f;
    f.addFile(QStringLiteral("a.jpg"));
    f.addFile(QStringLiteral("b.jpg"));
    // Tokens that expire within the minute are refreshed before each use.
    f.oauth->setTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(30));
    // The answer's number is the refresh count when it is built, so the first refresh gives
    // "refreshed-1". With "expires_in" 30, each new token is again due for a refresh.
    f.google->refreshAnswer = [&f](const RecordedRequest &) {
        return FakeResponse{200, QStringLiteral(R"({"access_token":"refreshed-%1","expires_in":30})")
                                     .arg(f.google->refreshCount)
                                     .toUtf8()};
    };
    UploadRun run(f);

    // Three requests, two uploads and one batch create, each refresh first, in that order.
    QCOMPARE(f.google->refreshCount, 3);
    const QList<RecordedRequest> uploads = f.google->uploads();
    QCOMPARE(uploads.at(0).header("Authorization"), QByteArray("Bearer refreshed-1"));
    QCOMPARE(uploads.at(1).header("Authorization"), QByteArray("Bearer refreshed-2"));
    QCOMPARE(f.google->http.requestsTo(QStringLiteral("/v1/mediaItems:batchCreate"))
                 .first()
                 .header("Authorization"),
             QByteArray("Bearer refreshed-3"));
}

void GooglePhotosUploaderTest::stopEndsTheUploadBeforeTheNextFile() {
    GoogleFixture f;
    for (int i = 0; i < 60; ++i)
        f.addFile(QStringLiteral("%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    // Recorded with size 0, 55.jpg is skipped whatever its size.
    f.base.googleDB.recordUploads({{QStringLiteral("55.jpg"), 0}});
    OrvaneViewModel &engine = f.base.makeEngine();
    // Replaces the fake's upload route. The user stops while 01.jpg is being uploaded, and the
    // answer is a token of the same form as the fake's own.
    f.google->http.route("POST", QStringLiteral("/v1/uploads"), [&engine](const RecordedRequest &request) {
        if (request.header("X-Goog-Upload-File-Name") == "01.jpg")
            engine.cancel();
        return FakeResponse{200, "upload-" + request.header("X-Goog-Upload-File-Name"), "text/plain"};
    });
    UploadRun run(f);

    // The tokens collected so far are still created; later batches only count what was skipped.
    QCOMPARE(f.google->uploads().size(), 2);
    const QList<QStringList> expected{{QStringLiteral("upload-00.jpg"), QStringLiteral("upload-01.jpg")}};
    QCOMPARE(f.google->batches(), expected);
    // The remaining files are neither uploaded nor counted as failed; only 55.jpg, skipped from
    // the records, shows in the counts.
    QCOMPARE(run.outcome.uploaded, 2);
    QCOMPARE(run.outcome.skipped, 1);
    QCOMPARE(run.outcome.failed, 0);
}

void GooglePhotosUploaderTest::stopEndsTheWaitBeforeARetry() {
    GoogleFixture f;
    f.addFile(QStringLiteral("a.jpg"));
    f.addFile(QStringLiteral("b.jpg"));
    OrvaneViewModel &engine = f.base.makeEngine();
    // Google asks for a minute's patience; the user stops a moment later.
    f.google->uploadAnswer = [&engine](const RecordedRequest &) {
        // The cancel comes 100 ms after the answer, while the uploader waits out the 60 s
        // Retry-After.
        QTimer::singleShot(100ms, &engine, [&engine] { engine.cancel(); });
        // A 503 with Retry-After asks the client to wait a minute before trying again.
        return FakeResponse{503, "{}", "application/json", {{"Retry-After", "60"}}};
    };
    UploadRun run(f);

    // Only a.jpg's one upload is sent; b.jpg is never tried and not counted as failed.
    QCOMPARE(f.google->uploads().size(), 1);
    QCOMPARE(run.outcome.failed, 1);
    QVERIFY(f.base.logTexts().contains(
        QStringLiteral("⚠ Failed to upload a.jpg: Google Photos is busy (HTTP 503)")));
}

void GooglePhotosUploaderTest::resultsInAnotherOrderRecordExactlyTheCreatedItems() {
    GoogleFixture f;
    // File i holds i + 1 bytes, so 9.jpg has 10 bytes.
    for (int i = 0; i < 10; ++i)
        f.addFile(QStringLiteral("%1.jpg").arg(i), QByteArray(i + 1, 'x'));
    // Google answers in reverse order; the items of files 1, 4 and 7 failed.
    f.google->batchAnswer = [](const QStringList &tokens) {
        // Results come back in reverse order, so items must be matched to files by token, not by
        // position.
        QStringList reversed(tokens.rbegin(), tokens.rend());
        QHash<int, QByteArray> failures;
        // Each failure index is looked up in the reversed list, so it lands on that file's own
        // token.
        for (const int file : {1, 4, 7})
            failures.insert(reversed.indexOf(QStringLiteral("upload-%1.jpg").arg(file)),
                            R"({"code":3,"message":"Failed: invalid media"})");
        return batchResults(reversed, failures);
    };
    UploadRun run(f);

    QCOMPARE(run.outcome.uploaded, 7);
    QCOMPARE(run.outcome.failedFiles, (QStringList{"1.jpg", "4.jpg", "7.jpg"}));
    QStringList recorded = f.base.googleDB.records().keys();
    recorded.sort();
    QCOMPARE(recorded, (QStringList{"0.jpg", "2.jpg", "3.jpg", "5.jpg", "6.jpg", "8.jpg", "9.jpg"}));
    // 9.jpg is recorded with its own size of 10 bytes, even though its result came first.
    QCOMPARE(f.base.googleDB.records().value(QStringLiteral("9.jpg")).fileSize, 10);
    QVERIFY(f.base.logTexts().contains(
        QStringLiteral("⚠ Google Photos did not create 4.jpg: Failed: invalid media")));
}

void GooglePhotosUploaderTest::byteUploadsCountOnlyWholeSuccessfulAnswers_data() {
    // Across the rows, a 500, 429, 503, 502 or a connection closed before an answer is retried, up
    // to four attempts in all. A 400, an answer cut in the middle, or no answer within the timeout
    // ends b.jpg after one attempt.
    QTest::addColumn<QList<FakeResponse>>("answers"); // to b.jpg's uploads in turn; the last repeats
    QTest::addColumn<int>("uploads");
    QTest::addColumn<QString>("created"); // the token created for b.jpg, if any
    QTest::addColumn<QString>("failure");
    const QByteArray googleError =
        R"({"error":{"code":500,"message":"Internal error encountered.","status":"INTERNAL"}})";
    const FakeResponse closed{200, {}, {}, {}, FakeResponse::Fault::CloseBeforeAnswer};

    QTest::newRow("500, every time")
        << QList{FakeResponse{500, googleError}} << 4 << QString()
        << "Google Photos had a problem on its side (HTTP 500: Internal error encountered.)";
    QTest::newRow("429, then a token")
        << QList{FakeResponse{429, "{}", "application/json", {{"Retry-After", "0"}}}, aToken} << 2
        << "upload-b.jpg#2" << QString();
    QTest::newRow("503 and 502, then a token")
        << QList{FakeResponse{503, "<html>busy</html>", "text/html"},
                 FakeResponse{502, "<html></html>", "text/html"}, aToken}
        << 3 << "upload-b.jpg#3" << QString();
    QTest::newRow("closed before an answer, then a token")
        << QList{closed, aToken} << 2 << "upload-b.jpg#2" << QString();
    // Only Orvane's own retries reach the server: Qt sends nothing again by itself.
    QTest::newRow("closed before an answer, every time")
        << QList{closed} << 4 << QString() << "The connection was lost before an answer";
    QTest::newRow("token cut in the middle")
        << QList{FakeResponse{200,
                              "upload-token-of-thirty-six-characters",
                              "text/plain",
                              {},
                              FakeResponse::Fault::CloseMidBody}}
        << 1 << QString() << "The connection was lost in the middle of the answer";
    QTest::newRow("400 with Google's message")
        << QList{FakeResponse{400, R"({"error":{"code":400,"message":"Invalid upload."}})"}} << 1 << QString()
        << "Google Photos refused the request (HTTP 400: Invalid upload.)";
    QTest::newRow("no answer") << QList{FakeResponse{200, {}, {}, {}, FakeResponse::Fault::NoAnswer}} << 1
                               << QString() << "No answer within 1 seconds";
}

void GooglePhotosUploaderTest::byteUploadsCountOnlyWholeSuccessfulAnswers() {
    QFETCH(QList<FakeResponse>, answers);
    QFETCH(int, uploads);
    QFETCH(QString, created);
    QFETCH(QString, failure);
    GoogleFixture f;
    f.addFile(QStringLiteral("a.jpg"));
    f.addFile(QStringLiteral("b.jpg"));
    f.addFile(QStringLiteral("c.jpg"));
    int sent = 0;
    f.google->uploadAnswer = [&](const RecordedRequest &upload) {
        if (upload.header("X-Goog-Upload-File-Name") != "b.jpg")
            return f.google->issueToken(upload);
        // Once the list is used up, its last answer repeats; a single 500 therefore answers all
        // four attempts.
        const FakeResponse answer = answers.at(std::min<qsizetype>(sent++, answers.size() - 1));
        // A status of 0, the aToken marker, is replaced by a real token from the fake.
        return answer.status == aToken.status ? f.google->issueToken(upload) : answer;
    };
    UploadRun run(f);

    // sent counts b.jpg's attempts, and the log is shown if the count is wrong.
    QVERIFY2(sent == uploads, qPrintable(f.base.logTexts().join(QLatin1Char('\n'))));
    QStringList expected{QStringLiteral("upload-a.jpg"), QStringLiteral("upload-c.jpg")};
    if (!created.isEmpty())
        expected.insert(1, created);
    // Nothing but a whole token from a successful answer is ever sent to batch create.
    QCOMPARE(allTokens(f.google->batches()), expected);
    QCOMPARE(run.outcome.uploaded, expected.size());
    QCOMPARE(f.base.googleDB.records().contains(QStringLiteral("b.jpg")), !created.isEmpty());
    const QStringList failures = f.base.logTexts().filter(QStringLiteral("⚠ Failed to upload b.jpg: "));
    QCOMPARE(failures.size(), failure.isEmpty() ? 0 : 1);
    if (!failure.isEmpty())
        QVERIFY2(failures.first().startsWith(QStringLiteral("⚠ Failed to upload b.jpg: ") + failure),
                 qPrintable(failures.first()));
    // One retry line is logged per attempt after the first.
    QCOMPARE(f.base.logTexts().filter(QStringLiteral("↻ b.jpg: ")).size(), uploads - 1);
}

// When the connection fails before a whole answer arrives, the outcome is unknown, because Google
// may have created the items. A 503 is a plain failure.
void GooglePhotosUploaderTest::batchCreateReachesGoogleOnce_data() {
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("unknown");
    const QByteArray created =
        R"({"newMediaItemResults":[{"uploadToken":"upload-a.jpg","status":{"message":"Success"}}]})";
    QTest::newRow("closed before an answer")
        << FakeResponse{200, {}, {}, {}, FakeResponse::Fault::CloseBeforeAnswer}
        << "⚠ Batch create outcome unknown: The connection was lost before an answer" << true;
    QTest::newRow("no answer") << FakeResponse{200, {}, {}, {}, FakeResponse::Fault::NoAnswer}
                               << "⚠ Batch create outcome unknown: No answer within 1 seconds" << true;
    QTest::newRow("answer cut short")
        << FakeResponse{200, created, "application/json", {}, FakeResponse::Fault::CloseMidBody}
        << "⚠ Batch create outcome unknown: The connection was lost in the middle" << true;
    QTest::newRow("503")
        << FakeResponse{503, R"({"error":{"code":503,"message":"The service is unavailable."}})"}
        << "⚠ Batch create failed: Google Photos is busy (HTTP 503: The service is unavailable.)" << false;
}

void GooglePhotosUploaderTest::batchCreateReachesGoogleOnce() {
    QFETCH(FakeResponse, answer);
    QFETCH(QString, logged);
    QFETCH(bool, unknown);
    GoogleFixture f;
    f.addFile(QStringLiteral("a.jpg"));
    f.addFile(QStringLiteral("b.jpg"));
    // Every batch create gets the row's answer.
    f.google->batchAnswer = [answer](const QStringList &) {
        return answer;
    };
    UploadRun run(f);

    // The uploads kept the connection alive; the batch create still reached Google once.
    QCOMPARE(f.google->batches().size(), 1);
    // Neither file is recorded either way; unknown items are also counted as failed.
    QCOMPARE(run.outcome.uploaded, 0);
    QCOMPARE(run.outcome.failed, 2);
    // Both files' outcome is unknown only in the rows where the answer was lost.
    QCOMPARE(run.outcome.unknown, unknown ? 2 : 0);
    QVERIFY(f.base.googleDB.records().isEmpty());
    const QStringList log = f.base.logTexts();
    QVERIFY2(!log.filter(logged).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(log.contains(QStringLiteral("⚠ Outcome unknown for b.jpg: Google Photos may have created it")),
             unknown);
}

ORVANE_TEST_MAIN(GooglePhotosUploaderTest)
#include "GooglePhotosUploaderTest.moc"
