/*
 * Tests the export-state database helpers: the file name derived from a destination path, and
 * ExportStateLookup, which maps an exported file's path to the asset id recorded for it. Lookup is
 * checked against a database written with writeExportState and left in WAL mode, and against a
 * path where no database exists.
 */
#include "support/TestEnvironment.h"

#include "export/ExportStateDatabaseName.h"
#include "export/ExportStateLookup.h"

#include "support/ExportStateFixture.h"

#include <QFile>
#include <QTemporaryDir>

class ExportStateDatabaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileName_data();
    void fileName();
    void lookup();
    void lookupWithoutDatabase();
};

void ExportStateDatabaseTest::fileName_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("fileName");
    // Each path has a fixed expected name. The number is printed without a sign, so a negative
    // value shows as its magnitude.
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("exportdb-177620.db");
    QTest::newRow("positive") << QStringLiteral("/Volumes/Archive")
                              << QStringLiteral("exportdb-4346935837960182384.db");
    QTest::newRow("negative, shown without sign")
        << QStringLiteral("/Volumes/Archive/Photos") << QStringLiteral("exportdb-4234663767774157604.db");
    // One scalar, not two UTF-16 units.
    QTest::newRow("outside the basic plane")
        << QStringLiteral("/Volumes/Fotos \U0001F4F7") << QStringLiteral("exportdb-4346935844320664464.db");
    // This path is chosen to yield the most negative 64-bit value, whose magnitude
    // 9223372036854775808 has no positive signed 64-bit counterpart.
    QTest::newRow("most negative") << QStringLiteral("5AC1;BO83H1B?")
                                   << QStringLiteral("exportdb-9223372036854775808.db");
}

void ExportStateDatabaseTest::fileName() {
    QFETCH(QString, destination);
    QFETCH(QString, fileName);
    QCOMPARE(exportStateDatabaseFileName(destination), fileName);
}

// As the tool leaves it after a stop: WAL mode, rows still in the -wal file.
void ExportStateDatabaseTest::lookup() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exportdb-1.db"));
    // Each triple pairs a key and a stored path with the id the lookup must return.
    const Result<SqliteDatabase> writer =
        writeExportState(path, {{"2020/may/img_1.jpg", "2020/May/IMG_1.JPG", "AAAA"},
                                {"2021/june/caf\u00E9.heic", "2021/June/Cafe\u0301.HEIC", "BBBB"},
                                // Keyed as the tool does on macOS: decomposed.
                                {"2023/ma\u0308rz/fa\u0308hre.jpg", "2023/M\u00E4rz/Fa\u0308hre.jpg", "DDDD"},
                                // Stored by a tool whose lower-casing differs from ours.
                                {"2022/x/\u0130.jpg", "2022/X/\u0130.JPG", "CCCC"}});
    QVERIFY2(writer, qPrintable(writer ? QString() : writer.error().message));
    // The -wal file shows the rows have not been checkpointed, so the lookup must see rows still
    // in the log.
    QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

    ExportStateLookup lookup(path);
    // Lookups must match regardless of case and regardless of whether the name is composed or
    // decomposed, and must find İ by the key the tool stored. A different extension finds nothing.
    QCOMPARE(lookup.assetFor(QStringLiteral("2020/May/IMG_1.JPG")), std::optional<QString>("AAAA"));
    QCOMPARE(lookup.assetFor(QStringLiteral("2020/MAY/img_1.jpg")), std::optional<QString>("AAAA"));
    QCOMPARE(lookup.assetFor(QStringLiteral("2021/June/Caf\u00E9.HEIC")), std::optional<QString>("BBBB"));
    QCOMPARE(lookup.assetFor(QStringLiteral("2022/X/\u0130.JPG")), std::optional<QString>("CCCC"));
    QCOMPARE(lookup.assetFor(QStringLiteral("2023/M\u00E4rz/F\u00E4hre.JPG")),
             std::optional<QString>("DDDD"));
    QCOMPARE(lookup.assetFor(QStringLiteral("2020/May/IMG_1.CR2")), std::nullopt);
}

void ExportStateDatabaseTest::lookupWithoutDatabase() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exportdb-2.db"));
    // Building a lookup on a missing file must neither fail nor create the file, and queries then
    // return nothing.
    ExportStateLookup lookup(path);
    QCOMPARE(lookup.assetFor(QStringLiteral("a.jpg")), std::nullopt);
    QVERIFY(!QFile::exists(path));
}

ORVANE_TEST_MAIN(ExportStateDatabaseTest)
#include "ExportStateDatabaseTest.moc"
