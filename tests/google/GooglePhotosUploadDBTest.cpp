/*
 * Exercises the upload record database. Each test gives its GooglePhotosUploadDB a file in its own
 * subfolder of one temporary folder, then writes records or raw text and reads the result back
 * through a new instance or the JSON itself. The tests cover how isUploaded matches sizes, the
 * stored shape of a record, and the loading of damaged files. For a damaged file, each record that
 * still reads is recovered and the file's state is reported, and the original is moved aside on
 * the first write.
 */
#include "support/TestEnvironment.h"

#include "google/GooglePhotosUploadDB.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class GooglePhotosUploadDBTest : public QObject {
    Q_OBJECT

private:
    // One folder serves every test; dbPath keeps the tests apart by subfolder name.
    QTemporaryDir m_dir;
    QString dbPath(const QString &name) const;

private Q_SLOTS:
    void sharedLivesInTheDataFolder();
    void isUploaded_data();
    void isUploaded();
    void recordReadBack();
    void recordWithoutUploadedAtLoadsEmpty();
    void unreadableFileKeepsWhatStillReads_data();
    void unreadableFileKeepsWhatStillReads();
    void readableOrMissingFileReportsNothing();
};

QString GooglePhotosUploadDBTest::dbPath(const QString &name) const {
    // For example, "readback" gives <temporary folder>/readback/google-uploads.json.
    return m_dir.filePath(name + QStringLiteral("/google-uploads.json"));
}

void GooglePhotosUploadDBTest::sharedLivesInTheDataFolder() {
    QCOMPARE(GooglePhotosUploadDB::shared().fileURL(),
             AppPaths::dataDirectory() + QStringLiteral("/google-uploads.json"));
}

// A recorded or queried size of 0 matches any size. Otherwise the sizes must be equal. A uuid
// without a record is never uploaded, even when both sizes are 0.
void GooglePhotosUploadDBTest::isUploaded_data() {
    QTest::addColumn<qint64>("recorded");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("expected");
    QTest::newRow("recorded size unknown") << qint64(0) << "A" << qint64(5000) << true;
    QTest::newRow("sizes differ") << qint64(4000) << "A" << qint64(5000) << false;
    QTest::newRow("asked size unknown") << qint64(4000) << "A" << qint64(0) << true;
    QTest::newRow("sizes equal") << qint64(5000) << "A" << qint64(5000) << true;
    QTest::newRow("no record") << qint64(5000) << "B" << qint64(5000) << false;
    QTest::newRow("no record, size unknown") << qint64(0) << "B" << qint64(0) << false;
}

void GooglePhotosUploadDBTest::isUploaded() {
    QFETCH(qint64, recorded);
    QFETCH(QString, asked);
    QFETCH(qint64, size);
    QFETCH(bool, expected);
    // Naming the file after the data tag gives every row a fresh database.
    GooglePhotosUploadDB db(dbPath(QString::fromLatin1(QTest::currentDataTag())));
    db.recordUploads({{QStringLiteral("A"), recorded}});
    QCOMPARE(db.isUploaded(asked, size), expected);
}

void GooglePhotosUploadDBTest::recordReadBack() {
    const QString path = dbPath(QStringLiteral("readback"));
    // 2^53 + 3 cannot be held exactly in a double, so reading it back unchanged shows the size
    // does not pass through a JSON double.
    const qint64 big = (qint64(1) << 53) + 3;
    GooglePhotosUploadDB db(path);
    db.recordUploads({{QStringLiteral("A"), big}, {QStringLiteral("B"), 0}});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject stored =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("A")).toObject();
    // QJsonObject lists its keys in sorted order, so this requires exactly these three members.
    QCOMPARE(stored.keys(),
             (QStringList{QStringLiteral("fileSize"), QStringLiteral("uploadedAt"), QStringLiteral("uuid")}));

    const GooglePhotosUploadDB reread(path);
    QCOMPARE(reread.records(), db.records());
    QCOMPARE(reread.records().value(QStringLiteral("A")).fileSize, big);
    // The upload time is stored to whole seconds, so after a reread its milliseconds are 0.
    QCOMPARE(reread.records().value(QStringLiteral("A")).uploadedAt.time().msec(), 0);
}

// The drive database's date member does not stand in for this one's.
void GooglePhotosUploadDBTest::recordWithoutUploadedAtLoadsEmpty() {
    const QString path = dbPath(QStringLiteral("foreign"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The record has every member except uploadedAt and is not loaded.
    file.write(R"({"A":{"uuid":"A","fileSize":5,"exportedAt":"2025-03-14T09:26:53Z"}})");
    file.close();
    QVERIFY(GooglePhotosUploadDB(path).records().isEmpty());
}

// A damaged file is kept as it was, and each record that still reads on its own is
// used, so the uploads it names are not made a second time.
void GooglePhotosUploadDBTest::unreadableFileKeepsWhatStillReads_data() {
    // Recovery keeps a record only when it reads on its own and its key equals its uuid. A record
    // with a string size, and one stored under key "X", are dropped. Braces inside a quoted key do
    // not count as structure. Every row, including the empty file, must be reported as unreadable.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("recovered");
    const QByteArray a = R"("A":{"uuid":"A","fileSize":5,"uploadedAt":"2025-03-14T09:26:53Z"})";
    const QByteArray b = R"("B":{"fileSize":7,"uploadedAt":"2025-03-14T09:26:54Z","uuid":"B"})";
    QTest::newRow("cut off in the last record") << "{" + a + "," + b.left(30) << QStringList{"A"};
    QTest::newRow("garbage between records") << "{" + a + ",\x01\xff]]," + b + "}" << QStringList{"A", "B"};
    QTest::newRow("one record broken")
        << "{" + a + R"(,"C":{"uuid":"C","fileSize":"x","uploadedAt":"2025-03-14T09:26:54Z"},)" + b + "}"
        << QStringList{"A", "B"};
    QTest::newRow("record under another key")
        << QByteArray(R"({"X":{"uuid":"A","fileSize":5,"uploadedAt":"2025-03-14T09:26:53Z"},)") + b + "}"
        << QStringList{"B"};
    QTest::newRow("braces inside a key")
        << QByteArray("{\"{\\\"}\":{\"uuid\":\"}\"},") + a + "}" << QStringList{"A"};
    // The search for each unclosed object's end, and the check of the text before each
    // search for a member, read to the end of the file: reading grew with the square of
    // its size, and this one took far longer than any test may.
    QTest::newRow("many unclosed objects")
        << "{" + a + "," + QByteArray(R"("x":{)").repeated(200000) << QStringList{"A"};
    // The explicit length keeps the leading zero byte in the array.
    QTest::newRow("nothing readable") << QByteArray("\x00\x01 not json", 11) << QStringList{};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void GooglePhotosUploadDBTest::unreadableFileKeepsWhatStillReads() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, recovered);
    const QString path = dbPath(QStringLiteral("damaged-") + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    GooglePhotosUploadDB db(path);
    QStringList keys = db.records().keys();
    keys.sort();
    QCOMPARE(keys, recovered);
    // The report names the file, the number of records recovered, and the name the damaged file
    // will be kept under.
    QVERIFY(db.unreadableAtLoad());
    QCOMPARE(db.unreadableAtLoad()->path, path);
    QCOMPARE(db.unreadableAtLoad()->recovered, recovered.size());
    const QString keptAs = db.unreadableAtLoad()->keptAs;
    QVERIFY(keptAs.startsWith(path + QStringLiteral(".unreadable-")));

    // The first write moves the damaged file to the announced name and keeps what was recovered.
    db.recordUploads({{QStringLiteral("N"), 1}});
    QFile kept(keptAs);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The damaged file is kept byte for byte.
    QCOMPARE(kept.readAll(), text);
    const GooglePhotosUploadDB reread(path);
    // After the write, the file reads cleanly.
    QVERIFY(!reread.unreadableAtLoad());
    QCOMPARE(reread.records().size(), recovered.size() + 1);
    for (const QString &uuid : recovered)
        QCOMPARE(reread.records().value(uuid), db.records().value(uuid));
}

// A missing file and a file this class has written both load without a report.
void GooglePhotosUploadDBTest::readableOrMissingFileReportsNothing() {
    const QString path = dbPath(QStringLiteral("fine"));
    QVERIFY(!GooglePhotosUploadDB(path).unreadableAtLoad());
    GooglePhotosUploadDB(path).recordUploads({{QStringLiteral("A"), 1}});
    QVERIFY(!GooglePhotosUploadDB(path).unreadableAtLoad());
}

ORVANE_TEST_MAIN(GooglePhotosUploadDBTest)
#include "GooglePhotosUploadDBTest.moc"
