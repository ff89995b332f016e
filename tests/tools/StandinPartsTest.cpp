#include "CommandLine.h"
#include "DestinationName.h"
#include "ExportNaming.h"
#include "ExportReport.h"
#include "ExportStateDb.h"
#include "PythonJson.h"
#include "TestEnvironment.h"
#include "ToolOutput.h"
#include "export/OsxphotosCommand.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The command line the export runner sends.
QStringList runnerArguments() {
    // Only the destination, report and export-state paths are set, and every other option keeps
    // its default. The refusal rows below edit this list, and commandLineValues() appends to it.
    OsxphotosCommand command;
    command.destinationPath = QStringLiteral("/dest");
    command.reportPath = QStringLiteral("/tmp/r.json");
    command.exportStatePath = QStringLiteral("/engine/exportdb-1.db");
    return command.arguments();
}

// An ISO string ending in "Z" parses as UTC, so "1970-01-01T00:00:00Z" gives 0 whatever the host's
// time zone.
qint64 utcSeconds(const QString &iso) {
    return QDateTime::fromString(iso, Qt::ISODate).toSecsSinceEpoch();
}

} // namespace

// Test slots for the separate parts; every slot ending in `_data` supplies rows for its namesake.
class StandinPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jsonStrings_data();
    void jsonStrings();
    void reportRowText();
    void verboseLines_data();
    void verboseLines();
    void crashTextWrapsAtEightyColumns_data();
    void crashTextWrapsAtEightyColumns();
    void folders_data();
    void folders();
    void fileNames_data();
    void fileNames();
    void commandLineRefusals_data();
    void commandLineRefusals();
    void commandLineValues();
    void destinationNamesFromTheDatabase();
};

void StandinPartsTest::jsonStrings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");
    // Expected values are the exact bytes, quotes included, so one extra or missing escape fails
    // the row.
    QTest::newRow("plain") << QStringLiteral("/Volumes/A/IMG_1.JPG")
                           << QByteArray(R"("/Volumes/A/IMG_1.JPG")");
    QTest::newRow("quote, backslash, controls")
        << QStringLiteral("a\"b\\c\nd\te\x01") << QByteArray(R"("a\"b\\c\nd\te\u0001")");
    QTest::newRow("non-ASCII") << QStringLiteral("Frühstück") << QByteArray(R"("Fr\u00fchst\u00fcck")");
    // A character outside the BMP becomes its two UTF-16 surrogates, each escaped on its own.
    QTest::newRow("beyond the BMP") << QStringLiteral("\U0001F383.heic")
                                    << QByteArray(R"("\ud83c\udf83.heic")");
    // DEL counts as outside printable ASCII and is escaped like a control character.
    QTest::newRow("delete character") << QStringLiteral("x\x7f") << QByteArray(R"("x\u007f")");
}

void StandinPartsTest::jsonStrings() {
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QCOMPARE(PythonJson::string(text), json);
}

void StandinPartsTest::reportRowText() {
    ReportRow row;
    row.datetime = QStringLiteral("2024-05-04T10:11:12.345678");
    row.filename = QStringLiteral("/d/2020/April/IMG_1997 (1).JPG");
    row.exported = true;
    row.isNew = true;
    // Requires a fixed key order, a four-space indent and a default for every field that was not
    // set: false for flags and "" for strings. isNew is written under the key "new", and the
    // datetime and the filename's spaces and parentheses pass through unchanged.
    QCOMPARE(reportRowJson(row), QByteArray(R"({
    "datetime": "2024-05-04T10:11:12.345678",
    "filename": "/d/2020/April/IMG_1997 (1).JPG",
    "exported": true,
    "new": true,
    "updated": false,
    "skipped": false,
    "exif_updated": false,
    "touched": false,
    "converted_to_jpeg": false,
    "sidecar_xmp": false,
    "sidecar_json": false,
    "sidecar_exiftool": false,
    "missing": false,
    "error": "",
    "exiftool_warning": "",
    "exiftool_error": "",
    "extended_attributes_written": false,
    "extended_attributes_skipped": false,
    "cleanup_deleted_file": false,
    "cleanup_deleted_directory": false,
    "exported_album": "",
    "sidecar_user": false,
    "sidecar_user_error": "",
    "user_written": false,
    "user_skipped": false,
    "user_error": ""
})"));
}

void StandinPartsTest::verboseLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printed");
    QTest::newRow("plain") << QStringLiteral("Exported new file /d/IMG_1.JPG")
                           << QStringLiteral("Exported new file /d/IMG_1.JPG");
    // The match is on a substring, so "Terror" counts as an error line and gets the marker prefix
    // followed by two spaces.
    QTest::newRow("error in a file name") << QStringLiteral("Exported new file /d/Terror.jpg")
                                          << QStringLiteral("\u274C\uFE0F  Exported new file /d/Terror.jpg");
    // "WARNING" gets a different marker with the same two-space gap.
    QTest::newRow("warning") << QStringLiteral("Exporting WARNING.jpg (x.jpeg) (1/1)")
                             << QStringLiteral("\u26A0\uFE0F  Exporting WARNING.jpg (x.jpeg) (1/1)");
    // A lowercase word in square brackets is dropped as a markup tag, and the space before it
    // stays.
    QTest::newRow("markup tag eaten") << QStringLiteral("Exported new file /d/Photo [edit].jpg")
                                      << QStringLiteral("Exported new file /d/Photo .jpg");
    // A capital or a digit inside the brackets keeps them as literal text.
    QTest::newRow("capital or digit is no tag") << QStringLiteral("Exported new file /d/[Edit] [1].jpg")
                                                << QStringLiteral("Exported new file /d/[Edit] [1].jpg");
    // A backslash before the bracket prints the tag literally and drops the backslash.
    QTest::newRow("escaped tag") << QStringLiteral("Exported new file /d/\\[edit].jpg")
                                 << QStringLiteral("Exported new file /d/[edit].jpg");
}

void StandinPartsTest::verboseLines() {
    QFETCH(QString, line);
    QFETCH(QString, printed);
    QCOMPARE(ToolOutput::verboseText(line), printed);
}

void StandinPartsTest::crashTextWrapsAtEightyColumns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // As osxphotos printed them.
    QTest::newRow("short") << "Crash log written to '/tmp/trace/cwd/osxphotos_crash.log'"
                           << QStringList{"Crash log written to '/tmp/trace/cwd/osxphotos_crash.log'"};
    // The break falls after a space, and that space stays at the end of the first line.
    QTest::newRow("between words")
        << "Please file a bug report at https://github.com/RhetTbull/osxphotos/issues with the crash log "
           "attached."
        << QStringList{"Please file a bug report at https://github.com/RhetTbull/osxphotos/issues with ",
                       "the crash log attached."};
    // A word longer than the width is cut hard. The second expected line is exactly 80 characters,
    // and "Crash log written to " keeps its own line instead of sharing one with the start of the
    // path.
    QTest::newRow("a word longer than a line")
        << "Crash log written to "
           "'/tmp/trace/cwd/a-very-long-directory-name-to-force-wrapping/another-quite-long-"
           "directory-name-here/and-more-and-more-and-more-and-more/osxphotos_crash.log'"
        << QStringList{"Crash log written to ",
                       "'/tmp/trace/cwd/a-very-long-directory-name-to-force-wrapping/another-quite-long-",
                       "directory-name-here/and-more-and-more-and-more-and-more/osxphotos_crash.log'"};
    // Empty input gives a list holding one empty line, not an empty list.
    QTest::newRow("empty") << QString() << QStringList{QString()};
}

void StandinPartsTest::crashTextWrapsAtEightyColumns() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(ToolOutput::richWrapped(text, 80), lines);
}

void StandinPartsTest::folders_data() {
    QTest::addColumn<qint64>("wallClock");
    QTest::addColumn<QString>("folder");
    QTest::newRow("September 2020") << utcSeconds(QStringLiteral("2020-09-19T21:36:26Z"))
                                    << QStringLiteral("2020/September");
    // Had the seconds been shifted forward by a time zone, this would land in 2000/January, so the
    // row pins the conversion to UTC.
    QTest::newRow("last second of a year")
        << utcSeconds(QStringLiteral("1999-12-31T23:59:59Z")) << QStringLiteral("1999/December");
    // Zero wall-clock seconds falls back to the epoch's own month.
    QTest::newRow("no usable date") << qint64(0) << QStringLiteral("1970/January");
}

void StandinPartsTest::folders() {
    QFETCH(qint64, wallClock);
    QFETCH(QString, folder);
    QCOMPARE(ExportNaming::folder(wallClock), folder);
}

void StandinPartsTest::fileNames_data() {
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("stem");
    QTest::newRow("name and extension")
        << QStringLiteral("IMG_3092.HEIC") << QStringLiteral("IMG_3092.HEIC") << QStringLiteral("IMG_3092");
    // A slash, which cannot appear in a file name, becomes a colon.
    QTest::newRow("slash") << QStringLiteral("a/b.jpg") << QStringLiteral("a:b.jpg") << QStringLiteral("a:b");
    // Only the last extension is dropped from the stem.
    QTest::newRow("two dots") << QStringLiteral("x.tar.gz") << QStringLiteral("x.tar.gz")
                              << QStringLiteral("x.tar");
    // A name whose only dot leads is all stem.
    QTest::newRow("leading dot") << QStringLiteral(".hidden") << QStringLiteral(".hidden")
                                 << QStringLiteral(".hidden");
    // A trailing dot with nothing after it is not treated as an extension.
    QTest::newRow("trailing dot") << QStringLiteral("a.") << QStringLiteral("a.") << QStringLiteral("a.");
}

void StandinPartsTest::fileNames() {
    QFETCH(QString, original);
    QFETCH(QString, exported);
    QFETCH(QString, stem);
    QCOMPARE(ExportNaming::fileName(original), exported);
    // The stem is taken from the exported name, not the original, so "a/b.jpg" gives "a:b.jpg" and
    // then "a:b".
    QCOMPARE(ExportNaming::stem(exported), stem);
}

void StandinPartsTest::commandLineRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usageOf");
    QTest::addColumn<QString>("message");
    // Every refusal below except the first two starts from a complete runner command line with one
    // thing spoiled.
    const QStringList runner = runnerArguments();
    const QString exportUsage = QStringLiteral("export");
    // With no command known yet, the expected domain is empty rather than "export".
    QTest::newRow("nothing") << QStringList{} << QString() << QStringLiteral("Missing command.");
    QTest::newRow("other command") << QStringList{QStringLiteral("import")} << QString()
                                   << QStringLiteral("No such command 'import'.");
    // A boolean flag given with "=value" is refused instead of being read as true.
    QTest::newRow("flag with a value") << runner + QStringList{QStringLiteral("--update=yes")} << exportUsage
                                       << QStringLiteral("Option '--update' does not take a value.");
    // Drops the second argument, which the expected message shows to be the destination.
    QTest::newRow("no destination") << QStringList{runner.mid(0, 1) + runner.mid(2)} << exportUsage
                                    << QStringLiteral("Missing argument 'DEST'.");
    // The extra positional arguments are listed in order, separated by spaces.
    QTest::newRow("two extra arguments")
        << runner + QStringList{QStringLiteral("a"), QStringLiteral("b")} << exportUsage
        << QStringLiteral("Got unexpected extra arguments (a b)");
    QTest::newRow("short option") << runner + QStringList{QStringLiteral("-x")} << exportUsage
                                  << QStringLiteral("No such option: -x");
}

void StandinPartsTest::commandLineRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, usageOf);
    QFETCH(QString, message);
    const Result<ExportCommand> parsed = parseCommandLine(arguments);
    QVERIFY(!parsed.ok());
    // Every refusal must carry code 2, whatever its message.
    QCOMPARE(parsed.error().code, 2);
    QCOMPARE(parsed.error().domain, usageOf);
    QCOMPARE(parsed.error().message, message);
}

void StandinPartsTest::commandLineValues() {
    // click's forms: "--opt=value", the last of a repeated option, every --uuid, and
    // a value that looks like an option taken as the value.
    const QStringList arguments = runnerArguments() + QStringList{QStringLiteral("--report=/tmp/second.json"),
                                                                  QStringLiteral("--uuid"),
                                                                  QStringLiteral("A"),
                                                                  QStringLiteral("--uuid=B"),
                                                                  QStringLiteral("--library"),
                                                                  QStringLiteral("--uuid")};
    // Later occurrences of --report replace earlier ones, --uuid accumulates in both its spaced
    // and "=" forms, and "--uuid" after --library is consumed as the library's value.
    const Result<ExportCommand> parsed = parseCommandLine(arguments);
    // The failure message is read only when parsing failed, since error() is not asked for on
    // success.
    QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : parsed.error().message));
    QCOMPARE(parsed->dest, QStringLiteral("/dest"));
    QCOMPARE(parsed->report, QStringLiteral("/tmp/second.json"));
    QCOMPARE(parsed->uuids, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The last "--uuid" became the library path, so it did not add a third UUID.
    QCOMPARE(parsed->library, std::optional<QString>(QStringLiteral("--uuid")));
    // No --uuid-from-file was given, so the field stays unset rather than empty.
    QCOMPARE(parsed->uuidFile, std::nullopt);
}

void StandinPartsTest::destinationNamesFromTheDatabase() {
    // The folder is removed when the test ends, so every run starts with an empty destination and
    // a new database.
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("dest"));
    QVERIFY(QDir().mkpath(dest + QStringLiteral("/2020/May")));
    Result<ExportStateDb> db = ExportStateDb::open(dir.filePath(QStringLiteral("exportdb.db")));
    QVERIFY(db.ok());
    // This file exists on disk but has no record, so it blocks "IMG.JPG" for any photo.
    QFile foreign(dest + QStringLiteral("/2020/May/IMG.JPG"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    // One signature serves both recorded writes.
    const FileSignature source{32768, 10, 1};
    // The recorded names have no files behind them, so only the database makes them taken.
    QVERIFY(db.value().startWrite(QStringLiteral("2020/May/IMG (3).JPG"), QStringLiteral("U1"), source).ok());
    QVERIFY(db.value().startWrite(QStringLiteral("2020/May/Gone.JPG"), QStringLiteral("U2"), source).ok());

    // Returns the chosen relative path, or the error message so that a failure shows as text in
    // the QCOMPARE output.
    auto name = [&](const QString &wanted, const QString &uuid) {
        const Result<QString> chosen = destinationName(db.value(), dest, QStringLiteral("2020/May"), wanted,
                                                       QStringLiteral("%1").arg(uuid));
        return chosen.ok() ? chosen.value() : chosen.error().message;
    };
    // The suffix recorded for this photo comes back, even with "(1)" free.
    QCOMPARE(name(QStringLiteral("IMG.JPG"), QStringLiteral("U1")), QStringLiteral("2020/May/IMG (3).JPG"));
    // Another photo gets the first stem neither on disk nor recorded.
    QCOMPARE(name(QStringLiteral("IMG.JPG"), QStringLiteral("U9")), QStringLiteral("2020/May/IMG (1).JPG"));
    // A name recorded for another photo stays taken after its file was deleted,
    // and stays this photo's own when it was.
    QCOMPARE(name(QStringLiteral("gone.jpg"), QStringLiteral("U9")), QStringLiteral("2020/May/gone (1).jpg"));
    // Name matching ignores case, since "gone.jpg" above collided with "Gone.JPG". U2, the photo
    // that owns the recorded name, gets its exact name back.
    QCOMPARE(name(QStringLiteral("Gone.JPG"), QStringLiteral("U2")), QStringLiteral("2020/May/Gone.JPG"));
    // A name that is neither on disk nor recorded is used unchanged.
    QCOMPARE(name(QStringLiteral("New.JPG"), QStringLiteral("U9")), QStringLiteral("2020/May/New.JPG"));
}

ORVANE_TEST_MAIN(StandinPartsTest)
#include "StandinPartsTest.moc"
