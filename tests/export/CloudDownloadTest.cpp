/*
 * Drives downloadWithRetry against FakePhotoLibrary, whose attempts map scripts, per resource key,
 * what each successive request answers. The tests check several things: which results count as
 * success, which errors end the retries at once, the growing waits between attempts, the timeout
 * and cancellation of a request that never answers, and the options sent for photo and video
 * requests. Each download runs to completion through QCoro::waitFor, and the fake then exposes
 * every request made with its options and a timestamp.
 */
#include "export/CloudDownload.h"
#include "FakePhotoLibrary.h"
#include "TestEnvironment.h"
#include "platform/PhotosLibraryReader.h"

#include <QElapsedTimer>

using namespace std::chrono_literals;

// The reader says "nowhere to fetch from" with the code the download treats as final.
static_assert(PhotosLibraryReader::originalUnavailableCode == originalNowhereCode);

namespace {

// With these values each attempt gives up after 200 ms, and the waits before retries are 100 ms
// and then 200 ms, as retriesWaitLongerEachTime and silentRequestTimesOutAndIsCancelled measure.
const DownloadTiming quick{200ms, 100ms};

// Only the code matters to the download: the same message and cloudErrorDomain serve every row,
// and the domain together with the code decides retrying.
Error cloudError(int code) {
    return Error("The operation couldn’t be completed.", code, cloudErrorDomain);
}

// Builds one delivery of an image request: data or not, degraded or not, and an optional error.
ImageResult imageResult(bool hasData, bool degraded = false, std::optional<Error> error = std::nullopt) {
    ImageResult result;
    result.hasData = hasData;
    result.degraded = degraded;
    result.error = std::move(error);
    return result;
}

} // namespace

class CloudDownloadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void photoOutcomes();
    void photoOutcomes_data();
    void unavailableIsNotRetried();
    void onlyRetryableFailuresAreRetried_data();
    void onlyRetryableFailuresAreRetried();
    void retriesWaitLongerEachTime();
    void silentRequestTimesOutAndIsCancelled();
    void videoUsesTheVideoRequest();
    void noAttempts();
};

void CloudDownloadTest::photoOutcomes_data() {
    QTest::addColumn<QList<ImageResult>>("results");
    QTest::addColumn<bool>("success");
    // A degraded delivery without data is not final, so the later delivery with data decides. Once
    // a final result has arrived, the later error is ignored.
    QTest::newRow("degraded, then data")
        << QList<ImageResult>{imageResult(false, true), imageResult(true)} << true;
    QTest::newRow("final without data") << QList<ImageResult>{imageResult(false)} << false;
    QTest::newRow("only the first final result counts")
        << QList<ImageResult>{imageResult(true), imageResult(false, false, cloudError(5))} << true;
    ImageResult cancelled;
    cancelled.cancelled = true;
    QTest::newRow("cancelled") << QList<ImageResult>{cancelled} << false;
}

void CloudDownloadTest::photoOutcomes() {
    QFETCH(QList<ImageResult>, results);
    QFETCH(bool, success);
    FakePhotoLibrary library;
    const PhotoAsset asset = library.addAsset("P", MediaType::Image, "2001-01-01T00:00:00Z", 1, false).asset;
    // A single scripted attempt delivers the row's results. Its two middle fields are 0ms and
    // false.
    library.attempts["P/L0/001"] = {FakePhotoLibrary::Attempt{0ms, false, results, {}}};
    const DownloadOutcome outcome = QCoro::waitFor(downloadWithRetry(library, asset, 1, quick));
    QCOMPARE(outcome.success, success);
    // The photo request must be version 2, delivery mode 1, allowed to use the network and
    // asynchronous.
    const ImageRequestOptions options = library.requests.first().imageOptions;
    QCOMPARE(options.version, 2);
    QCOMPARE(options.deliveryMode, 1);
    QVERIFY(options.networkAccessAllowed);
    QVERIFY(!options.synchronous);
}

void CloudDownloadTest::unavailableIsNotRetried() {
    FakePhotoLibrary library;
    const PhotoAsset asset = library.addAsset("P", MediaType::Image, "2001-01-01T00:00:00Z", 1, false).asset;
    library.attempts["P/L0/001"] = {
        FakePhotoLibrary::Attempt{0ms, false, {imageResult(false, false, cloudError(1005))}, {}}};
    // Three attempts are allowed, but code 1005 ends the download after one request, and the
    // outcome carries that code.
    const DownloadOutcome outcome = QCoro::waitFor(downloadWithRetry(library, asset, 3, quick));
    QVERIFY(!outcome.success);
    QCOMPARE(outcome.error->code, 1005);
    QCOMPARE(library.requests.size(), 1);
}

void CloudDownloadTest::onlyRetryableFailuresAreRetried_data() {
    QTest::addColumn<Error>("error");
    QTest::addColumn<int>("attempts");
    // Codes 1005 and 404 are final whether the domain is cloudErrorDomain or PHPhotosErrorDomain.
    // Code 0 with a message and code 81 are retried until all three attempts are used.
    QTest::newRow("not fetchable now") << cloudError(1005) << 1;
    QTest::newRow("no iCloud copy anywhere") << cloudError(404) << 1;
    QTest::newRow("asset gone from the library")
        << Error("The asset is not in the library", 404, QStringLiteral("PHPhotosErrorDomain")) << 1;
    QTest::newRow("copy broke off") << Error("No space left on device", 0, cloudErrorDomain) << 3;
    QTest::newRow("network lost") << cloudError(81) << 3;
}

void CloudDownloadTest::onlyRetryableFailuresAreRetried() {
    QFETCH(Error, error);
    QFETCH(int, attempts);
    // isRetryable must agree with the number of requests the download actually makes.
    QCOMPARE(isRetryable(error), attempts > 1);
    FakePhotoLibrary library;
    const PhotoAsset asset = library.addAsset("P", MediaType::Image, "2001-01-01T00:00:00Z", 1, false).asset;
    const FakePhotoLibrary::Attempt failing{0ms, false, {imageResult(false, false, error)}, {}};
    library.attempts["P/L0/001"] = {failing, failing, failing};
    const DownloadOutcome outcome = QCoro::waitFor(downloadWithRetry(library, asset, 3, quick));
    QVERIFY(!outcome.success);
    // After the last attempt fails, the outcome reports that attempt's error code.
    QCOMPARE(outcome.error->code, error.code);
    QCOMPARE(library.requests.size(), attempts);
}

void CloudDownloadTest::retriesWaitLongerEachTime() {
    FakePhotoLibrary library;
    const PhotoAsset asset = library.addAsset("P", MediaType::Image, "2001-01-01T00:00:00Z", 1, false).asset;
    const FakePhotoLibrary::Attempt failing{0ms, false, {imageResult(false, false, cloudError(81))}, {}};
    // A default Attempt succeeds, so the third request ends the retries.
    library.attempts["P/L0/001"] = {failing, failing, FakePhotoLibrary::Attempt{}};
    const DownloadOutcome outcome = QCoro::waitFor(downloadWithRetry(library, asset, 3, quick));
    QVERIFY(outcome.success);
    QCOMPARE(library.requests.size(), 3);
    // The gaps of at least 99 ms and then 199 ms show the wait doubling from the 100 ms in quick.
    QVERIFY(library.requests[1].atMs - library.requests[0].atMs >= 99);
    QVERIFY(library.requests[2].atMs - library.requests[1].atMs >= 199);
}

void CloudDownloadTest::silentRequestTimesOutAndIsCancelled() {
    FakePhotoLibrary library;
    const PhotoAsset asset = library.addAsset("P", MediaType::Image, "2001-01-01T00:00:00Z", 1, false).asset;
    FakePhotoLibrary::Attempt silent;
    silent.neverAnswers = true;
    // Each silent attempt hits the 200 ms limit and is cancelled.
    library.attempts["P/L0/001"] = {silent, silent, silent};
    const DownloadOutcome outcome = QCoro::waitFor(downloadWithRetry(library, asset, 3, quick));
    QVERIFY(!outcome.success);
    QVERIFY(outcome.error);
    // The timeout's error is not code 1005, so it is retried like a network loss, giving three
    // requests.
    QVERIFY(outcome.error->code != 1005);
    QCOMPARE(library.requests.size(), 3);
    QCOMPARE(library.cancelledRequests.size(), 3);
    // Each attempt ran to its limit, with the two waits between them.
    QVERIFY(library.requests[2].atMs - library.requests[0].atMs >= 2 * 199 + 99 + 199);
}

void CloudDownloadTest::videoUsesTheVideoRequest() {
    FakePhotoLibrary library;
    auto &video = library.addAsset("V", MediaType::Video, "2001-01-01T00:00:00Z", 1, false);
    video.resources.append(AssetResource{ResourceType::Photo, "V.JPG", 1, false});
    // For a video asset the error sits in the Attempt's last field rather than in an image result.
    // Code 3 is retried, and the second attempt succeeds.
    library.attempts["V/L0/001"] = {FakePhotoLibrary::Attempt{0ms, false, {}, cloudError(3)},
                                    FakePhotoLibrary::Attempt{}};
    const DownloadOutcome outcome = QCoro::waitFor(downloadWithRetry(library, video.asset, 3, quick));
    QVERIFY(outcome.success);
    QCOMPARE(library.requests.size(), 2);
    QVERIFY(library.requests.first().video);
    // The video request uses version 1 and delivery mode 0, unlike the photo request.
    QCOMPARE(library.requests.first().videoOptions.version, 1);
    QCOMPARE(library.requests.first().videoOptions.deliveryMode, 0);
}

void CloudDownloadTest::noAttempts() {
    FakePhotoLibrary library;
    const PhotoAsset asset = library.addAsset("P", MediaType::Image, "2001-01-01T00:00:00Z", 1, false).asset;
    // With zero attempts, no request is made and the outcome is neither a success nor an error.
    const DownloadOutcome outcome = QCoro::waitFor(downloadWithRetry(library, asset, 0, quick));
    QVERIFY(!outcome.success && !outcome.error);
    QVERIFY(library.requests.isEmpty());
}

ORVANE_TEST_MAIN(CloudDownloadTest)
#include "CloudDownloadTest.moc"
