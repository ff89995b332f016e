/*
 * Checks two steps of export chunk planning, each from a table of rows. chunkBudgetBytes turns
 * free space on the destination and on the Mac into a byte budget. buildChunk then takes assets in
 * list order until the next one would overflow that budget.
 */
#include "export/ChunkPlanner.h"
#include "TestEnvironment.h"

class ChunkPlannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void budget();
    void budget_data();
    void chunks();
    void chunks_data();
};

void ChunkPlannerTest::budget_data() {
    QTest::addColumn<double>("destFree");
    QTest::addColumn<double>("macFree");
    QTest::addColumn<qint64>("bytes");
    // With reserves of 3 and 10, the budget is the smaller surplus in units of 1024³ bytes: here
    // 15 − 10 = 5 gives 5 × 1073741824. In the next row 4.5 − 3 = 1.5 gives 1610612736. A surplus
    // of zero or less gives 0.
    QTest::newRow("Mac is the limit") << 500.0 << 15.0 << 5368709120LL;
    QTest::newRow("destination is the limit") << 4.5 << 100.0 << 1610612736LL;
    QTest::newRow("Mac at its reserve") << 500.0 << 10.0 << 0LL;
    QTest::newRow("Mac below its reserve") << 500.0 << 9.0 << 0LL;
    QTest::newRow("destination below its reserve") << 2.9 << 100.0 << 0LL;
}

void ChunkPlannerTest::budget() {
    QFETCH(double, destFree);
    QFETCH(double, macFree);
    QFETCH(qint64, bytes);
    QCOMPARE(chunkBudgetBytes(destFree, macFree, 3.0, 10.0), bytes);
}

void ChunkPlannerTest::chunks_data() {
    QTest::addColumn<QList<qint64>>("sizes"); // -1: size unknown
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<int>("taken");
    // 40 + 40 = 80 fits in 100, but a third would make 120, so two are taken. A lone asset over
    // budget is still taken, yet a zero budget takes none.
    QTest::newRow("stops before the sum would exceed") << QList<qint64>{40, 40, 40} << 100LL << 2;
    QTest::newRow("exact fit") << QList<qint64>{50, 50, 1} << 100LL << 2;
    QTest::newRow("one asset larger than the budget") << QList<qint64>{500, 1} << 100LL << 1;
    // Each unknown size counts as 50,000,000 bytes: two make 100,000,000 within 120,000,000, and a
    // third would make 150,000,000.
    QTest::newRow("unknown size counts as 50 MB") << QList<qint64>{-1, -1, -1} << 120'000'000LL << 2;
    QTest::newRow("no budget") << QList<qint64>{1} << 0LL << 0;
}

void ChunkPlannerTest::chunks() {
    QFETCH(QList<qint64>, sizes);
    QFETCH(qint64, budget);
    QFETCH(int, taken);
    QList<PhotoAsset> assets;
    QHash<QString, qint64> known;
    for (int i = 0; i < sizes.size(); ++i) {
        PhotoAsset asset;
        asset.localIdentifier = QString::number(i);
        assets.append(asset);
        // Negative sizes stay out of the hash, so those identifiers reach buildChunk's fallback
        // for a missing size.
        if (sizes[i] >= 0)
            known.insert(asset.localIdentifier, sizes[i]);
    }
    const Chunk chunk = buildChunk(assets, known, budget);
    QCOMPARE(chunk.assets.size(), taken);
    // The chunk must be a prefix of the input, in the input's order.
    QCOMPARE(chunk.assets, assets.mid(0, taken));
}

ORVANE_TEST_MAIN(ChunkPlannerTest)
#include "ChunkPlannerTest.moc"
