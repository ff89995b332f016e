/*
 * Checks SSDExportDB, which holds records keyed by identifier in memory and writes the whole map
 * as one JSON file on each recordExports call. Each test builds its own database at a path inside
 * a temporary folder that init wipes and recreates, so no test sees another's file; only
 * sharedLivesInTheDataFolder touches the real app data path. The file is compact JSON keyed by
 * uuid, with UTC times in whole seconds ending in Z. A file that fails any check loads as empty
 * and is left untouched until the first save, which keeps its bytes in a renamed file; a failed
 * write leaves the records in memory.
 */
#include "support/Files.h"
#include "support/TestEnvironment.h"

#include "export/SSDExportDB.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <limits>

class SSDExportDBTest : public QObject {
    Q_OBJECT

private:
    // The temporary folder is shared by all tests, and init empties it before each one.
    QTemporaryDir m_dir;
    QString dbPath() const;

private Q_SLOTS:
    void init();
    void sharedLivesInTheDataFolder();
    void firstStartCreatesFolderAndFile();
    void sameIdentifierTwiceKeepsTheLater();
    void sizesSurviveExactly_data();
    void sizesSurviveExactly();
    void recordReadBackKeepsEverything();
    void wellFormedFilesLoad_data();
    void wellFormedFilesLoad();
    void unreadableFilesAreKeptAside_data();
    void unreadableFilesAreKeptAside();
    void emptyBatchStillRewritesTheFile();
    void failedWriteKeepsRecordsInMemory();
};

// The file sits in an Orvane subfolder that the constructor must create; the file itself only
// appears on the first write.
QString SSDExportDBTest::dbPath() const {
    return m_dir.filePath(QStringLiteral("Orvane/ssd-exports.json"));
}

// Runs before every test function; removing and recreating the folder gives each test a fresh,
// empty place.
void SSDExportDBTest::init() {
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void SSDExportDBTest::sharedLivesInTheDataFolder() {
    SSDExportDB &db = SSDExportDB::shared();
    QCOMPARE(db.fileURL(), AppPaths::dataDirectory() + QStringLiteral("/ssd-exports.json"));
    QVERIFY(QFileInfo(AppPaths::dataDirectory()).isDir());
    // shared() hands back the same instance on every call.
    QCOMPARE(&SSDExportDB::shared(), &db);
}

void SSDExportDBTest::firstStartCreatesFolderAndFile() {
    SSDExportDB db(dbPath());
    QVERIFY(db.records().isEmpty());
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("Orvane"))).isDir());
    // Construction creates the folder but not the file; nothing is written before recordExports.
    QVERIFY(!QFile::exists(dbPath()));

    // The third member is left empty, so the stored JSON must have no path key.
    db.recordExports({{QStringLiteral("A1"), 1234, {}}});
    const QJsonObject stored = QJsonDocument::fromJson(readFile(dbPath())).object();
    QCOMPARE(stored.keys(), QStringList{QStringLiteral("A1")});
    const QJsonObject record = stored.value(QStringLiteral("A1")).toObject();
    QCOMPARE(record.value(QStringLiteral("uuid")).toString(), QStringLiteral("A1"));
    QCOMPARE(record.value(QStringLiteral("fileSize")).toInteger(), 1234);
    QVERIFY(record.value(QStringLiteral("exportedAt")).toString().endsWith(QLatin1Char('Z')));
    QVERIFY(!record.contains(QStringLiteral("path")));
    // The JSON is written in compact form, so the file contains no newline.
    QVERIFY(!readFile(dbPath()).contains('\n'));
}

void SSDExportDBTest::sameIdentifierTwiceKeepsTheLater() {
    SSDExportDB db(dbPath());
    db.recordExports({{QStringLiteral("A1"), 100, {}}});
    const QDateTime first = db.records().value(QStringLiteral("A1")).exportedAt;
    // The wait is over a second because exportedAt keeps only whole seconds; a shorter wait could
    // give equal times and fail the greater-than check.
    QTest::qWait(1100);
    db.recordExports({{QStringLiteral("A1"), 200, {}}});
    QCOMPARE(db.records().size(), 1);
    QCOMPARE(db.records().value(QStringLiteral("A1")).fileSize, 200);
    QVERIFY(db.records().value(QStringLiteral("A1")).exportedAt > first);

    // A fresh instance reading the same file must end up with exactly the in-memory records.
    SSDExportDB reread(dbPath());
    QCOMPARE(reread.records(), db.records());
}

void SSDExportDBTest::sizesSurviveExactly_data() {
    QTest::addColumn<qint64>("size");
    // 0 is the absent size; the other rows lie beyond a 32-bit int or beyond what a double holds
    // exactly, e.g. 2^53+1 = 9007199254740993 would round to 9007199254740992 as a double.
    QTest::newRow("absent size") << qint64(0);
    QTest::newRow("above 4 GiB") << qint64(5) * 1024 * 1024 * 1024 + 7;
    QTest::newRow("above 2^53") << (qint64(1) << 53) + 1;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max();
}

void SSDExportDBTest::sizesSurviveExactly() {
    QFETCH(qint64, size);
    // One temporary instance writes and another reads, so the size makes the full round trip
    // through the file.
    SSDExportDB(dbPath()).recordExports({{QStringLiteral("A1"), size, {}}});
    QCOMPARE(SSDExportDB(dbPath()).records().value(QStringLiteral("A1")).fileSize, size);
}

void SSDExportDBTest::recordReadBackKeepsEverything() {
    // The lower bound is set one second early because exportedAt carries no milliseconds and can
    // fall just before the exact current time.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    SSDExportDB db(dbPath());
    // A1 fills all seven members with the fourth left empty, while B2 sets only identifier and
    // size, so both the full and the minimal record forms are read back.
    db.recordExports({{QStringLiteral("A1"),
                       10,
                       QStringLiteral("/Volumes/SSD/2019/03/a b.jpg"),
                       {},
                       QStringLiteral("LIBRARY-ID"),
                       QStringLiteral("ARCHIVE-ID"),
                       QStringLiteral("/Volumes/SSD")},
                      {QStringLiteral("B2"), 20, {}}});
    const SSDExportRecord written = db.records().value(QStringLiteral("A1"));
    // The stored time has its milliseconds at zero, matching what the file can hold.
    QCOMPARE(written.exportedAt.time().msec(), 0);
    QVERIFY(written.exportedAt >= before && written.exportedAt <= QDateTime::currentDateTimeUtc());

    const SSDExportDB reread(dbPath());
    QCOMPARE(reread.records(), db.records());
    QCOMPARE(reread.records().value(QStringLiteral("A1")).path,
             QStringLiteral("/Volumes/SSD/2019/03/a b.jpg"));
    QVERIFY(reread.records().value(QStringLiteral("B2")).path.isEmpty());
    QCOMPARE(reread.records().value(QStringLiteral("A1")).library, QStringLiteral("LIBRARY-ID"));
    QCOMPARE(reread.records().value(QStringLiteral("A1")).archiveRoot, QStringLiteral("/Volumes/SSD"));
}

void SSDExportDBTest::wellFormedFilesLoad_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty object") << QByteArray("{}") << 0;
    // Spacing and member order don't matter, because members are found by name.
    QTest::newRow("members in any order, spaced")
        << QByteArray(R"({ "A": { "exportedAt" : "2025-03-14T09:26:53Z", "fileSize": 5, "uuid": "A" } })")
        << 1;
    QTest::newRow("without path")
        << QByteArray(R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53Z"}})") << 1;
    // Members outside the known set are skipped instead of rejecting the file.
    QTest::newRow("unknown member ignored")
        << QByteArray(R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53Z","note":1}})") << 1;
}

void SSDExportDBTest::wellFormedFilesLoad() {
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    // The Orvane subfolder must exist before writeFile, since init only recreates the temporary
    // root.
    QDir().mkpath(QFileInfo(dbPath()).path());
    writeFile(dbPath(), text);
    SSDExportDB db(dbPath());
    QCOMPARE(db.records().size(), count);
    // Every non-empty row uses key A with the same time, so one comparison covers them all.
    if (count)
        QCOMPARE(db.records().value(QStringLiteral("A")).exportedAt,
                 QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC));
}

// Each of these makes the whole file unreadable: the database starts empty, and the
// first save keeps the old bytes aside instead of overwriting them.
void SSDExportDBTest::unreadableFilesAreKeptAside_data() {
    QTest::addColumn<QByteArray>("text");
    // This is a valid record for key A, reused below under a different key.
    const QByteArray good = R"({"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53Z"})";
    QTest::newRow("corrupt json") << QByteArray(R"({"A":{"uuid":"A")");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("top level array") << QByteArray("[]");
    // The valid B record doesn't rescue the file: one bad record makes the whole database load
    // empty.
    QTest::newRow("missing exportedAt") << QByteArray(
        R"({"B":{"uuid":"B","fileSize":1,"exportedAt":"2025-03-14T09:26:53Z"},"A":{"uuid":"A","fileSize":5}})");
    QTest::newRow("missing uuid") << QByteArray(
        R"({"A":{"fileSize":5,"exportedAt":"2025-03-14T09:26:53Z"}})");
    QTest::newRow("missing fileSize")
        << QByteArray(R"({"A":{"uuid":"A","exportedAt":"2025-03-14T09:26:53Z"}})");
    QTest::newRow("fileSize as text")
        << QByteArray(R"({"A":{"uuid":"A","fileSize":"5","exportedAt":"2025-03-14T09:26:53Z"}})");
    QTest::newRow("fractional fileSize")
        << QByteArray(R"({"A":{"uuid":"A","fileSize":5.5,"exportedAt":"2025-03-14T09:26:53Z"}})");
    // exportedAt must be exactly date, T, hours:minutes:seconds and Z; fractions, offsets, missing
    // seconds and impossible dates all reject the file.
    QTest::newRow("fractional seconds")
        << QByteArray(R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53.250Z"}})");
    QTest::newRow("offset instead of Z")
        << QByteArray(R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53+01:00"}})");
    QTest::newRow("no seconds") << QByteArray(
        R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26Z"}})");
    QTest::newRow("impossible day") << QByteArray(
        R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-02-30T09:26:53Z"}})");
    // Optional members are checked when present: library must be text and an archive object
    // without its root is refused.
    QTest::newRow("library not text")
        << QByteArray(R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53Z","library":1}})");
    QTest::newRow("archive without its root") << QByteArray(
        R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53Z","archive":{"id":"X"}}})");
    QTest::newRow("path not text") << QByteArray(
        R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53Z","path":7}})");
    // The map key must equal the record's own uuid.
    QTest::newRow("key differs from uuid") << QByteArray(R"({"X":)" + good + "}");
}

void SSDExportDBTest::unreadableFilesAreKeptAside() {
    QFETCH(QByteArray, text);
    QDir().mkpath(QFileInfo(dbPath()).path());
    writeFile(dbPath(), text);

    SSDExportDB db(dbPath());
    QVERIFY(db.records().isEmpty());
    QCOMPARE(readFile(dbPath()), text); // loading alone changes nothing
    // Drive records are not pieced together from a damaged file: exporting again restores them.
    QVERIFY(db.unreadableAtLoad());
    // recovered is 0 in every row, even where some records in the file were valid.
    QCOMPARE(db.unreadableAtLoad()->recovered, 0);

    // The first save keeps the old bytes in a separate file named after the database with an
    // unreadable- suffix, then writes the new map.
    db.recordExports({{QStringLiteral("N"), 9, {}}});
    const QStringList aside = QDir(QFileInfo(dbPath()).path())
                                  .entryList({QStringLiteral("ssd-exports.json.unreadable-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(QFileInfo(db.unreadableAtLoad()->keptAs).fileName(), aside.first());
    QCOMPARE(readFile(QFileInfo(dbPath()).path() + QLatin1Char('/') + aside.first()), text);
    // The rewritten file holds only the record saved after loading, none from the damaged file.
    QCOMPARE(SSDExportDB(dbPath()).records().keys(), QStringList{QStringLiteral("N")});

    // A second save keeps nothing more aside: there is still exactly one such file.
    db.recordExports({{QStringLiteral("M"), 9, {}}});
    QCOMPARE(QDir(QFileInfo(dbPath()).path()).entryList({QStringLiteral("*.unreadable-*")}).size(), 1);
}

void SSDExportDBTest::emptyBatchStillRewritesTheFile() {
    SSDExportDB db(dbPath());
    // An empty batch still writes the current map; with nothing recorded, the file is exactly {}.
    db.recordExports({});
    QCOMPARE(readFile(dbPath()), QByteArray("{}"));
}

void SSDExportDBTest::failedWriteKeepsRecordsInMemory() {
    SSDExportDB db(dbPath());
    // The folder is removed after construction, so the save has no parent directory to write into.
    QVERIFY(QDir(QFileInfo(dbPath()).path()).removeRecursively());
    db.recordExports({{QStringLiteral("A1"), 5, {}}});
    QVERIFY(!QFile::exists(dbPath()));
    // The record stays in memory even though nothing reached disk.
    QVERIFY(db.records().contains(QStringLiteral("A1")));
}

ORVANE_TEST_MAIN(SSDExportDBTest)
#include "SSDExportDBTest.moc"
