/*
 * Checks pairBatchResults, which matches the results of one batch create against the upload tokens
 * that were sent, giving one fate per sent upload in the order sent. Each data row lists the
 * results returned for the same three sent tokens. It also gives the fates expected, the result
 * tokens that match nothing sent, how many results carry no token, and whether pairing was given
 * up. The helpers build results and flatten a pairing into its kinds, so one row is checked with a
 * few comparisons.
 */
#include "support/TestEnvironment.h"

#include "google/BatchPairing.h"

#include <QTest>

Q_DECLARE_METATYPE(MediaItemResult)
Q_DECLARE_METATYPE(ItemFate::Kind)

namespace {

using Fates = QList<ItemFate::Kind>;

// A successful result. The default empty token stands for a result that names no upload.
MediaItemResult created(const QString &token = {}) {
    return {token, true, QStringLiteral("Success")};
}

MediaItemResult refused(const QString &token = {}) {
    return {token, false, QStringLiteral("Failed: bad media")};
}

// Reads the kinds in item order, so index i is the fate of the i-th sent token.
Fates kinds(const BatchPairing &pairing) {
    Fates fates;
    for (const ItemFate &fate : pairing.items)
        fates.append(fate.kind);
    return fates;
}

} // namespace

class BatchPairingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultsGoWithTheirOwnUploads_data();
    void resultsGoWithTheirOwnUploads();
    void aTokenSentTwicePairsWithNeither();
};

void BatchPairingTest::resultsGoWithTheirOwnUploads_data() {
    QTest::addColumn<QList<MediaItemResult>>("results");
    QTest::addColumn<Fates>("expected");
    QTest::addColumn<QStringList>("stray");
    QTest::addColumn<int>("withoutToken");
    QTest::addColumn<bool>("unpairable");
    // One-letter aliases keep each row's expected fates on one line, one letter per sent token.
    constexpr auto C = ItemFate::Created, N = ItemFate::NotCreated, U = ItemFate::Unknown;
    const QString a = QStringLiteral("tok-a"), b = QStringLiteral("tok-b"), c = QStringLiteral("tok-c");

    QTest::newRow("in order") << QList{created(a), refused(b), created(c)} << Fates{C, N, C} << QStringList{}
                              << 0 << false;
    QTest::newRow("reversed") << QList{created(c), refused(b), refused(a)} << Fates{N, N, C} << QStringList{}
                              << 0 << false;
    QTest::newRow("short: the missing one is unknown")
        << QList{created(c), created(a)} << Fates{C, U, C} << QStringList{} << 0 << false;
    // tok-x was never sent, so it pairs with nothing and is listed as stray. tok-b, named by no
    // result, stays unknown.
    QTest::newRow("a token not sent matches nothing")
        << QList{created(a), created(QStringLiteral("tok-x")), created(c)} << Fates{C, U, C}
        << QStringList{QStringLiteral("tok-x")} << 0 << false;
    QTest::newRow("a result without a token among named ones")
        << QList{created(a), created(), created(c)} << Fates{C, U, C} << QStringList{} << 1 << false;
    // Whichever order the two results for tok-b come in (this row and the next), the refusal
    // decides its fate.
    QTest::newRow("named twice, once refused") << QList{created(a), created(b), refused(b), created(c)}
                                               << Fates{C, N, C} << QStringList{} << 0 << false;
    QTest::newRow("refused first, then created") << QList{refused(b), created(b), created(a), created(c)}
                                                 << Fates{C, N, C} << QStringList{} << 0 << false;
    // With no tokens at all, results pair by position only when there is one per upload. With
    // fewer results, as in the next two rows, every fate is unknown and the pairing is marked
    // unpairable.
    QTest::newRow("no tokens, same count: by position")
        << QList{refused(), created(), created()} << Fates{N, C, C} << QStringList{} << 0 << false;
    QTest::newRow("no tokens, fewer results: nothing paired")
        << QList{created(), created()} << Fates{U, U, U} << QStringList{} << 0 << true;
    QTest::newRow("no results at all")
        << QList<MediaItemResult>{} << Fates{U, U, U} << QStringList{} << 0 << true;
}

void BatchPairingTest::resultsGoWithTheirOwnUploads() {
    QFETCH(QList<MediaItemResult>, results);
    QFETCH(Fates, expected);
    QFETCH(QStringList, stray);
    QFETCH(int, withoutToken);
    QFETCH(bool, unpairable);
    // Every row is paired against these three tokens; the rows refer to them as a, b and c.
    const QStringList sent{QStringLiteral("tok-a"), QStringLiteral("tok-b"), QStringLiteral("tok-c")};
    const BatchPairing pairing = pairBatchResults(sent, results);
    QCOMPARE(kinds(pairing), expected);
    QCOMPARE(pairing.strayTokens, stray);
    QCOMPARE(pairing.resultsWithoutToken, withoutToken);
    QCOMPARE(pairing.unpairable, unpairable);
}

void BatchPairingTest::aTokenSentTwicePairsWithNeither() {
    // Google gave one token for two uploads: no result can say which of them it is about.
    const QStringList sent{QStringLiteral("tok-a"), QStringLiteral("tok-a"), QStringLiteral("tok-b")};
    const BatchPairing pairing =
        pairBatchResults(sent, {created(QStringLiteral("tok-a")), refused(QStringLiteral("tok-b"))});
    // Neither tok-a upload can be told apart, so both stay unknown, while tok-b is still paired
    // and keeps its result's message.
    QCOMPARE(kinds(pairing), (Fates{ItemFate::Unknown, ItemFate::Unknown, ItemFate::NotCreated}));
    QCOMPARE(pairing.items.at(2).message, QStringLiteral("Failed: bad media"));
}

ORVANE_TEST_MAIN(BatchPairingTest)
#include "BatchPairingTest.moc"
