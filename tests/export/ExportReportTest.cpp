/*
 * Checks readExportReport against the JSON arrays an export tool leaves behind: the tool's own
 * indented rows, an older form keyed by uuid and file size, arrays cut off mid-write, and inputs
 * that are not a report at all. Each test writes its text through write() into the same file in a
 * temporary directory, reads it back, and compares the fields of the returned rows. A present
 * result with zero rows means a report with nothing finished in it. An empty result means the file
 * is missing or is not a report.
 */
#include "support/TestEnvironment.h"

#include "export/ExportReport.h"

#include <QTemporaryDir>

namespace {

// A row as the tool writes it (json.dumps with indent 4), trimmed to the members read.
QByteArray toolRow(const QString &filename, const char *flags, const char *error = "") {
    return QStringLiteral(
               "{\n    \"datetime\": \"2024-05-04T10:11:12.345678\",\n    \"filename\": \"%1\",\n%2"
               "    \"error\": \"%3\",\n    \"user_error\": \"\"\n}")
        .arg(filename, QString::fromLatin1(flags), QString::fromLatin1(error))
        .toUtf8();
}

// Flag lines for the three outcomes a tool row can record: newly exported, skipped as already
// current, and neither, which is a failure with or without an error text.
const char *newFile = "    \"exported\": true,\n    \"new\": true,\n    \"skipped\": false,\n";
const char *upToDate = "    \"exported\": false,\n    \"new\": false,\n    \"skipped\": true,\n";
const char *failed = "    \"exported\": false,\n    \"new\": false,\n    \"skipped\": false,\n";

} // namespace

class ExportReportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QByteArray &text);

private Q_SLOTS:
    void toolForm();
    void olderForm();
    void cutShort_data();
    void cutShort();
    void notAReport_data();
    void notAReport();
    void missingFile();
};

// Every call truncates and rewrites the same report.json in m_dir, which lives as long as the test
// object, so each test or data row reads only its own text.
QString ExportReportTest::write(const QByteArray &text) {
    const QString path = m_dir.filePath(QStringLiteral("report.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}

void ExportReportTest::toolForm() {
    const QByteArray text = "[" + toolRow(QStringLiteral("/d/2020/May/a.jpg"), newFile) + ",\n" +
                            toolRow(QStringLiteral("/d/2020/May/b \\u00e9.jpg"), upToDate) + ",\n" +
                            toolRow(QStringLiteral("/d/c.jpg"), failed, "[Errno 28] No space left") + ",\n" +
                            toolRow(QStringLiteral("/d/2020/May/d.jpg"), failed) + "]";
    const auto rows = readExportReport(write(text));
    QVERIFY(rows);
    QCOMPARE(rows->size(), 4);
    QCOMPARE(rows->at(0).filename, QStringLiteral("/d/2020/May/a.jpg"));
    // Tool rows have no uuid or filesize members, so both stay unset.
    QVERIFY(rows->at(0).exported && !rows->at(0).uuid && !rows->at(0).fileSize);
    QCOMPARE(rows->at(1).filename, QStringLiteral("/d/2020/May/b \u00E9.jpg"));
    QVERIFY(rows->at(1).skipped && !rows->at(1).exported);
    QVERIFY(rows->at(2).error);
    // An empty error string counts as no error, so this row is neither exported, skipped nor in
    // error.
    QVERIFY(!rows->at(3).error && !rows->at(3).exported && !rows->at(3).skipped);
}

void ExportReportTest::olderForm() {
    // 5368709121 is above the 32-bit range, so fileSize must hold 64 bits. The trailing 7 is not
    // an object and is dropped, which leaves three rows.
    const auto rows = readExportReport(write(R"([
            {"uuid": "A1", "filesize": 5368709121, "exported": true},
            {"uuid": "B2", "skipped": true},
            {"uuid": "C3", "error": true}, 7])"));
    QVERIFY(rows);
    QCOMPARE(rows->size(), 3);
    QCOMPARE(rows->at(0).uuid, std::optional<QString>(QStringLiteral("A1")));
    QCOMPARE(rows->at(0).fileSize, std::optional<qint64>(5368709121));
    QVERIFY(!rows->at(1).fileSize);
    QVERIFY(rows->at(2).error);
}

// A stopped tool leaves the array open; the rows it finished still count.
void ExportReportTest::cutShort_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("rows");
    const QByteArray a = toolRow(QStringLiteral("/d/a.jpg"), newFile);
    // The second name holds braces, escaped quotes and a closing bracket inside the string, so any
    // bracket counted inside a string would end the array too early.
    const QByteArray b = toolRow(QStringLiteral("/d/b {x} \\\"q\\\" ].jpg"), upToDate);
    QTest::newRow("only the opening") << QByteArray("[") << 0;
    QTest::newRow("after a row") << "[" + a << 1;
    QTest::newRow("after the separator") << "[" + a + ",\n" + b + ",\n" << 2;
    QTest::newRow("inside a row") << "[" + a + ",\n" + b.first(b.size() / 2) << 1;
    // Cut just after the ] inside the name: the partial second row must not count, which leaves 1.
    QTest::newRow("inside a string with brackets") << "[" + a + ",\n" + b.first(b.indexOf("].jpg") + 1) << 1;
}

void ExportReportTest::cutShort() {
    QFETCH(QByteArray, text);
    QFETCH(int, rows);
    const auto read = readExportReport(write(text));
    QVERIFY(read);
    QCOMPARE(read->size(), rows);
}

void ExportReportTest::notAReport_data() {
    QTest::addColumn<QByteArray>("text");
    // Empty text, a lone object and non-JSON output must each give no result rather than an empty
    // list.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("object") << QByteArray(R"({"exported": true})");
    QTest::newRow("garbage") << QByteArray("Traceback (most recent call last):");
}

void ExportReportTest::notAReport() {
    QFETCH(QByteArray, text);
    QVERIFY(!readExportReport(write(text)));
}

void ExportReportTest::missingFile() {
    QVERIFY(!readExportReport(m_dir.filePath(QStringLiteral("absent.json"))));
}

ORVANE_TEST_MAIN(ExportReportTest)
#include "ExportReportTest.moc"
