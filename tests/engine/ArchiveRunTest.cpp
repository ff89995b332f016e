/*
 * Tests the JSON form of the archive-run history: encodeHistory writes a list of ArchiveRun as an
 * array of objects, and decodeHistory reads it back, returning no value at all when any entry is
 * malformed. sampleRun gives one run with every field set, encodedObject takes its single encoded
 * object, and arrayOf wraps an edited object back into an array for decoding. entryOfArchive,
 * which picks the history entry whose archive holds a given copy, is checked against a
 * newest-first list.
 */
#include "support/TestEnvironment.h"

#include "engine/ArchiveRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

ArchiveRun sampleRun() {
    ArchiveRun run;
    // Parsed from lower case; storedForm expects the id written in upper case.
    run.id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    // The 125 ms fraction makes the stored date carry fractional seconds.
    run.date = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 125), Qt::UTC);
    run.exported = 1200;
    run.alreadyOnSSD = 30;
    run.deleted = 0;
    run.errors = 2;
    run.destination = QStringLiteral("Archive SSD");
    run.estimatedGB = 12.345;
    run.videosOnly = false;
    run.photosOnly = true;
    run.localOnly = false;
    run.ageLabel = QStringLiteral("1 year");
    run.skipFavourites = true;
    run.protectAllAlbums = false;
    run.exportDestination = ExportDestination::LocalFolder;
    return run;
}

QJsonObject encodedObject(const ArchiveRun &run) {
    // encodeHistory takes a list; encoding a one-run list and taking the first object gives that
    // run's fields as stored.
    return QJsonDocument::fromJson(encodeHistory({run})).array().first().toObject();
}

QByteArray arrayOf(const QJsonObject &object) {
    return QJsonDocument(QJsonArray{object}).toJson();
}

} // namespace

class ArchiveRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void storedForm();
    void readsWhatOthersWrite_data();
    void readsWhatOthersWrite();
    void keyOrderIsFree();
    void incompleteHistoryIsRejected_data();
    void incompleteHistoryIsRejected();
    void folderKeptWhenKnown();
    void deletionGoesToTheArchiveThatProvedIt_data();
    void deletionGoesToTheArchiveThatProvedIt();
};

void ArchiveRunTest::roundTrip() {
    ArchiveRun google = sampleRun();
    google.id = QUuid::createUuid();
    google.exportDestination = ExportDestination::GooglePhotos;
    google.destination = QStringLiteral("Google Photos");
    google.deleted = 7;
    const QList<ArchiveRun> runs{sampleRun(), google};

    // An empty optional means the data was rejected, while "[]" decodes to an empty list, which is
    // not a rejection.
    const std::optional<QList<ArchiveRun>> decoded = decodeHistory(encodeHistory(runs));
    QVERIFY(decoded);
    QCOMPARE(*decoded, runs);
    QCOMPARE(decodeHistory("[]"), std::optional<QList<ArchiveRun>>(QList<ArchiveRun>{}));
}

void ArchiveRunTest::storedForm() {
    const QJsonObject object = encodedObject(sampleRun());
    // 15 keys: destinationPath and stopped are left out for this run, so only the fields written
    // every time appear.
    QCOMPARE(object.size(), 15);
    QCOMPARE(object.value(QStringLiteral("id")).toString(),
             QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    // 2025-03-14T09:26:53.125Z is 763637213.125 s after 2001-01-01T00:00:00Z.
    QCOMPARE(object.value(QStringLiteral("date")).toDouble(), 763637213.125);
    // ExportDestination::LocalFolder is stored as the text "localFolder".
    QCOMPARE(object.value(QStringLiteral("exportDestination")).toString(), QStringLiteral("localFolder"));
    // Flags are stored as JSON booleans; the "flag as number" row rejects a 1 in their place.
    QVERIFY(object.value(QStringLiteral("photosOnly")).isBool());
}

// Each row overwrites one key of an encoded sample with another form that the decoder must still
// accept.
void ArchiveRunTest::readsWhatOthersWrite_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("lower-case id") << "id"
                                   << QJsonValue(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"))
                                   << QVariant(sampleRun().id);
    // Dates are a double count of seconds from a reference instant: -0.5 lands half a second
    // before it, and 0 lands on it.
    QTest::newRow("date before 2001")
        << "date" << QJsonValue(-0.5)
        << QVariant(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 500), Qt::UTC));
    QTest::newRow("whole-number date")
        << "date" << QJsonValue(0) << QVariant(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // An integer JSON number for estimatedGB reads as 3.0.
    QTest::newRow("integer estimatedGB") << "estimatedGB" << QJsonValue(3) << QVariant(3.0);
}

void ArchiveRunTest::readsWhatOthersWrite() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QVariant, expected);
    QJsonObject object = encodedObject(sampleRun());
    object.insert(key, value);
    const std::optional<QList<ArchiveRun>> decoded = decodeHistory(arrayOf(object));
    QVERIFY(decoded);
    const ArchiveRun &run = decoded->first();
    // Picks out the field that the row's key changed.
    const QVariant actual = key == QLatin1String("id")     ? QVariant(run.id)
                            : key == QLatin1String("date") ? QVariant(run.date)
                                                           : QVariant(run.estimatedGB);
    QCOMPARE(actual, expected);
}

void ArchiveRunTest::keyOrderIsFree() {
    // The keys appear in reverse order, so decoding must find each one by name.
    const QByteArray reordered =
        R"([{"exportDestination":"googlePhotos","protectAllAlbums":true,"skipFavourites":false,)"
        R"("ageLabel":"6 months","localOnly":true,"photosOnly":false,"videosOnly":true,"estimatedGB":0.5,)"
        R"("destination":"Google Photos","errors":0,"deleted":3,"alreadyOnSSD":1,"exported":2,"date":1.5,)"
        R"("id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301"}])";
    const std::optional<QList<ArchiveRun>> decoded = decodeHistory(reordered);
    QVERIFY(decoded);
    QCOMPARE(decoded->first().exportDestination, ExportDestination::GooglePhotos);
    QCOMPARE(decoded->first().deleted, 3);
    // A date of 1.5 decodes to 1 s 500 ms past the reference instant.
    QCOMPARE(decoded->first().date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC));
}

// One bad entry spoils the whole history.
void ArchiveRunTest::incompleteHistoryIsRejected_data() {
    QTest::addColumn<QByteArray>("data");
    const QJsonObject good = encodedObject(sampleRun());
    auto without = [&](const QString &key) {
        QJsonObject object = good;
        object.remove(key);
        // The good entry comes first, so a valid first entry cannot save the list.
        return QJsonDocument(QJsonArray{good, object}).toJson();
    };
    auto with = [&](const QString &key, const QJsonValue &value) {
        QJsonObject object = good;
        object.insert(key, value);
        return QJsonDocument(QJsonArray{good, object}).toJson();
    };
    for (const QString &key : good.keys())
        QTest::addRow("missing %s", qPrintable(key)) << without(key);
    QTest::newRow("unknown destination")
        << with(QStringLiteral("exportDestination"), QStringLiteral("dropbox"));
    QTest::newRow("id not a uuid") << with(QStringLiteral("id"), QStringLiteral("not-a-uuid"));
    QTest::newRow("id in braces") << with(QStringLiteral("id"),
                                          QStringLiteral("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"));
    QTest::newRow("date as text") << with(QStringLiteral("date"), QStringLiteral("2025-03-14T09:26:53Z"));
    QTest::newRow("count as text") << with(QStringLiteral("exported"), QStringLiteral("12"));
    // Counts must be whole numbers; 1.5 is refused, not rounded.
    QTest::newRow("fractional count") << with(QStringLiteral("errors"), 1.5);
    QTest::newRow("flag as number") << with(QStringLiteral("videosOnly"), 1);
    QTest::newRow("entry not an object") << QJsonDocument(QJsonArray{good, 5}).toJson();
    QTest::newRow("object instead of array") << QJsonDocument(good).toJson();
    QTest::newRow("not json") << QByteArray("[{");
    QTest::newRow("nothing") << QByteArray();
}

void ArchiveRunTest::incompleteHistoryIsRejected() {
    QFETCH(QByteArray, data);
    QVERIFY(!decodeHistory(data));
}

// The archive's folder is stored beside its name, and only when known; an early end only
// when it happened.
void ArchiveRunTest::folderKeptWhenKnown() {
    ArchiveRun run = sampleRun();
    // Without a folder or an early stop, both keys are left out, not written as empty or false.
    QVERIFY(!encodedObject(run).contains(QStringLiteral("destinationPath")));
    QVERIFY(!encodedObject(run).contains(QStringLiteral("stopped")));
    run.destinationPath = QStringLiteral("/media/ada/Archive SSD");
    run.stopped = true;
    QCOMPARE(encodedObject(run).value(QStringLiteral("destinationPath")).toString(), run.destinationPath);
    QCOMPARE(encodedObject(run).value(QStringLiteral("stopped")).toBool(), true);
    // With both keys set, the run still decodes equal to itself.
    QCOMPARE(decodeHistory(encodeHistory({run}))->first(), run);
}

void ArchiveRunTest::deletionGoesToTheArchiveThatProvedIt_data() {
    QTest::addColumn<QString>("copy");
    QTest::addColumn<qsizetype>("entry");
    // Newest first: ArchB, Google Photos, Arch, then an old entry named "Old" without its folder.
    QTest::newRow("the older archive") << "/media/Arch/2020/June/IMG_1.JPG" << qsizetype(2);
    QTest::newRow("the newest archive") << "/media/ArchB/2020/June/IMG_1.JPG" << qsizetype(0);
    // A copy under /media/ArchBC only shares ArchB's leading characters, not its folder; like a
    // copy no entry holds, it gets index 0.
    QTest::newRow("a sibling sharing the prefix") << "/media/ArchBC/IMG_1.JPG" << qsizetype(0);
    // An empty path goes to the Google Photos entry at index 1.
    QTest::newRow("proven by Google Photos") << QString() << qsizetype(1);
    // The entry with no folder is matched through its name, Old, which is a folder in the copy's
    // path.
    QTest::newRow("an entry known by name") << "/media/Old/2001/May/IMG_2.JPG" << qsizetype(3);
    QTest::newRow("no entry holds it") << "/elsewhere/IMG_3.JPG" << qsizetype(0);
}

void ArchiveRunTest::deletionGoesToTheArchiveThatProvedIt() {
    QFETCH(QString, copy);
    QFETCH(qsizetype, entry);
    const auto local = [](const QString &name, const QString &path) {
        ArchiveRun run = sampleRun();
        run.destination = name;
        run.destinationPath = path;
        return run;
    };
    ArchiveRun google = sampleRun();
    google.destination = QStringLiteral("Google Photos");
    google.exportDestination = ExportDestination::GooglePhotos;
    const QList<ArchiveRun> runs{local("ArchB", "/media/ArchB"), google, local("Arch", "/media/Arch"),
                                 local("Old", QString())};
    QCOMPARE(entryOfArchive(runs, copy), entry);
    // With no entries at all, the result is -1.
    QCOMPARE(entryOfArchive({}, copy), qsizetype(-1));
}

ORVANE_TEST_MAIN(ArchiveRunTest)
#include "ArchiveRunTest.moc"
