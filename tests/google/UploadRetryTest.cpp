/*
 * Checks the wait that a default UploadTuning's retryDelay gives for a retry number and a reply or
 * lost connection, with a fixed clock. The rows expect answers of 429 and 500 to 504 to wait 1s,
 * 2s and 4s, and to get no fourth retry. A connection closed before any reply is retried, while a
 * reply cut short or a timeout is not. Success and client errors get no retry. A Retry-After
 * header can only lengthen the wait, and a value past the limit means no retry.
 */
#include "support/TestEnvironment.h"

#include "google/UploadRetry.h"

#include <QNetworkReply>
#include <QTest>

using namespace std::chrono_literals;
using Delay = std::optional<std::chrono::milliseconds>;

// Registering these types lets QTest carry them as data columns and lets QCOMPARE compare them.
Q_DECLARE_METATYPE(Delay)
Q_DECLARE_METATYPE(Result<HttpResponse>)

namespace {

// Builds a reply with the given status and a "{}" body, and adds a Retry-After header only when a
// value is passed, so rows without one test plain back-off.
Result<HttpResponse> answered(int status, QByteArray retryAfter = {}) {
    HttpResponse response{status, "{}"};
    if (!retryAfter.isEmpty())
        response.headers.append({"Retry-After", retryAfter});
    return response;
}

// Builds a failure with no HTTP status, holding the Qt error code and the domain that says whether
// any part of a reply arrived.
Result<HttpResponse> lost(const QString &domain, QNetworkReply::NetworkError code) {
    return Error(QStringLiteral("lost"), code, domain);
}

} // namespace

class UploadRetryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passingFailuresAreTriedAgainWithGrowingWaits_data();
    void passingFailuresAreTriedAgainWithGrowingWaits();
};

void UploadRetryTest::passingFailuresAreTriedAgainWithGrowingWaits_data() {
    QTest::addColumn<Result<HttpResponse>>("answer");
    QTest::addColumn<int>("retry");
    QTest::addColumn<Delay>("expected");
    // The test function uses the same instant as its clock, so this header, written ten seconds
    // later, reads as a 10-second wait there.
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const QByteArray inTenSeconds = now.addSecs(10).toString(Qt::RFC2822Date).toLatin1();

    for (const int status : {429, 500, 502, 503, 504})
        QTest::addRow("%d, first retry", status) << answered(status) << 1 << Delay(1s);
    // The wait doubles with each retry (1s, 2s, 4s), and from the fourth retry the result is an
    // empty Delay.
    QTest::newRow("second retry waits twice as long") << answered(503) << 2 << Delay(2s);
    QTest::newRow("third retry") << answered(503) << 3 << Delay(4s);
    QTest::newRow("no fourth retry") << answered(503) << 4 << Delay();
    QTest::newRow("closed before any answer")
        << lost(httpNoAnswerDomain, QNetworkReply::RemoteHostClosedError) << 1 << Delay(1s);
    QTest::newRow("closed before any answer, Qt not sending it again")
        << lost(httpNoAnswerDomain, QNetworkReply::ContentReSendError) << 1 << Delay(1s);
    // This row has the same code as the first "closed" row, but its domain says the reply had
    // begun, so it expects no retry: the domain decides the case, not the code alone.
    QTest::newRow("answer cut short")
        << lost(httpAnswerCutDomain, QNetworkReply::RemoteHostClosedError) << 1 << Delay();
    QTest::newRow("no answer in time")
        << lost(httpNoAnswerDomain, QNetworkReply::OperationCanceledError) << 1 << Delay();
    QTest::newRow("refused connection")
        << lost(httpNoAnswerDomain, QNetworkReply::ConnectionRefusedError) << 1 << Delay();
    // Client errors and success expect no wait at all.
    QTest::newRow("400") << answered(400) << 1 << Delay();
    QTest::newRow("401") << answered(401) << 1 << Delay();
    QTest::newRow("success") << answered(200) << 1 << Delay();
    QTest::newRow("Retry-After seconds") << answered(429, "7") << 1 << Delay(7s);
    // A Retry-After of 1s on the third retry does not shorten the 4s back-off, so the longer of
    // the two wins.
    QTest::newRow("Retry-After shorter than the back-off") << answered(429, "1") << 3 << Delay(4s);
    QTest::newRow("Retry-After as a date") << answered(503, inTenSeconds) << 1 << Delay(10s);
    // An hour is more than the longest wait the tuning accepts, so the row expects no retry rather
    // than a capped wait.
    QTest::newRow("Retry-After beyond the longest wait") << answered(503, "3600") << 1 << Delay();
    // A Retry-After that cannot be read, or a negative one, falls back to the back-off for that
    // retry (2s here, 1s below).
    QTest::newRow("Retry-After unreadable") << answered(503, "soon") << 2 << Delay(2s);
    QTest::newRow("Retry-After negative") << answered(503, "-5") << 1 << Delay(1s);
}

void UploadRetryTest::passingFailuresAreTriedAgainWithGrowingWaits() {
    QFETCH(Result<HttpResponse>, answer);
    QFETCH(int, retry);
    QFETCH(Delay, expected);
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    QCOMPARE(UploadTuning{}.retryDelay(retry, answer, now), expected);
}

ORVANE_TEST_MAIN(UploadRetryTest)
#include "UploadRetryTest.moc"
