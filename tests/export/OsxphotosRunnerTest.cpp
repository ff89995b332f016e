#include "support/EngineFixture.h"
#include "support/ExportStateFixture.h"
#include "support/Files.h"
#include "support/TestEnvironment.h"

#include "export/BatchOutputHandler.h"
#include "export/EngineLocations.h"
#include "export/ExportStateDatabaseName.h"
#include "platform/AppPaths.h"
#include "platform/Config.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

using Counts = QList<qint64>; // exported, skipped, errors, exportedBytes

// Flattens a batch result into the four figures most tests compare, in the order noted on Counts.
Counts countsOf(const OrvaneViewModel::BatchResult &result) {
    return {result.exported, result.skipped, result.errors, result.exportedBytes};
}

// Returns the hex SHA-256 of the bytes, the form in which the records' file entries store their
// content digest.
QString sha256(const QByteArray &data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// A stand-in for osxphotos: a shell script that notes how it was called, puts the report
// and export database the test prepared where it was told to, then runs the test's body.
class FakeTool {
public:
    // Writes the script into the tool's temporary folder and points the ov.osxphotosPath override
    // at it, so the engine launches this script. The report and database are copied only if
    // report.json or exportdb.db already exists when the script runs. So setReport and
    // setExportState must come before the run. The test body runs after the copies, so it can
    // already see "$report".
    void install(const QByteArray &body) {
        const QString script = m_dir.filePath(QStringLiteral("osxphotos"));
        writeFile(script, "#!/bin/sh\n"
                          "d='" +
                              m_dir.path().toUtf8() +
                              "'\n"
                              "printf '%s\\n' \"$@\" > \"$d/args\"\n"
                              "readlink /proc/$$/fd/0 > \"$d/stdin\"\n"
                              "printf '%s' \"$ORVANE_RUNNER_MARK\" > \"$d/env\"\n"
                              "while [ $# -gt 0 ]; do\n"
                              "  case \"$1\" in\n"
                              "    --report) report=\"$2\"; shift ;;\n"
                              "    --exportdb) exportdb=\"$2\"; shift ;;\n"
                              "    --uuid-from-file) cp \"$2\" \"$d/uuids\"; shift ;;\n"
                              "  esac\n"
                              "  shift\n"
                              "done\n"
                              "[ -f \"$d/report.json\" ] && cp \"$d/report.json\" \"$report\"\n"
                              "[ -f \"$d/exportdb.db\" ] && cp \"$d/exportdb.db\" \"$exportdb\"\n" +
                              body + "\n");
        // Owner-only permissions that include execute; without the execute bit the engine could
        // not launch the script.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Config::setOverride(QStringLiteral("ov.osxphotosPath"), script);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Reads back the arguments the script wrote, one per line. Empty entries are dropped,
    // including the one after the final newline.
    QStringList arguments() const {
        return QString::fromUtf8(readFile(path(QStringLiteral("args"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void setReport(const QByteArray &json) { writeFile(path(QStringLiteral("report.json")), json); }

    // The tool's export state database with one row per file (path relative to the destination).
    void setExportState(const QList<std::pair<QString, QString>> &fileAssets) {
        QList<ExportStateRow> rows;
        for (const auto &[file, uuid] : fileAssets)
            rows.append({file.toLower(), file, uuid});
        // On failure, QVERIFY returns only from this helper; Qt still records the failure against
        // the running test.
        QVERIFY(writeExportState(path(QStringLiteral("exportdb.db")), rows));
    }

private:
    // Removed together with the tool, taking the script and every file it wrote.
    QTemporaryDir m_dir;
};

// A report row as the tool writes it: no asset, no size, "error" as a message.
QByteArray toolRow(const QString &file, bool exported, bool skipped, const QString &error = {},
                   bool missing = false) {
    const auto flag = [](bool on) {
        return on ? "true" : "false";
    };
    // The same %2 fills both "exported" and "new", so an exported row is also a new one here, and
    // "updated" is always false.
    return QStringLiteral(
               R"({"datetime": "2024-05-04T10:11:12", "filename": "%1", "exported": %2, "new": %2, )"
               R"("updated": false, "skipped": %3, "missing": %4, "error": "%5", "user_error": ""})")
        .arg(file, QLatin1String(flag(exported)), QLatin1String(flag(skipped)), QLatin1String(flag(missing)),
             error)
        .toUtf8();
}

} // namespace

// Per-test state is rebuilt in init and torn down in cleanup, so each slot starts with an empty
// engine, tool and destination.
class OsxphotosRunnerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<FakeTool> m_tool;
    // The destination handed to each run; reportOfTheRealTool may replace it with a symbolic link
    // to the real folder.
    QString m_dest;

    OrvaneViewModel &engine();
    OrvaneViewModel::BatchResult run(const QStringList &uuids, const QString &description = {},
                                     bool google = false);
    QList<LogLine> logLinesWith(const QString &text);

private Q_SLOTS:
    void init();
    void cleanup();
    void commandLine();
    void identifiersOnTheCommandLineWhenTheListCannotBeWritten();
    void missingTemporaryFolderFallsBackToTheDataFolder();
    void googleRunsShareOneExportStateDatabase();
    void exportStateFollowsTheArchiveId();
    void unusableExportStateDatabaseIsSetAside();
    void noIdentifiersStartsNothing_data();
    void noIdentifiersStartsNothing();
    void launchFailure();
    void linesOfTheRealTool();
    void reportOfTheRealTool_data();
    void reportOfTheRealTool();
    void composedAndDecomposedNamesMatch_data();
    void composedAndDecomposedNamesMatch();
    void copiesAreProvenAgainstTheLibrary();
    void reportWithAssetsAndSizes();
    void progress_data();
    void progress();
    void nameSplitAcrossWrites();
    void lateLinesOfAnEarlierRunAreDropped();
    void failingExitIsReported();
    void stopIgnoredThenKilled();
};

OrvaneViewModel &OsxphotosRunnerTest::engine() {
    return *m_fixture->engine;
}

// Runs one batch to the destination and blocks on the coroutine until it finishes. It passes 0 and
// 1 as the progress base and span, as progress() shows with 0.25 and 0.5.
OrvaneViewModel::BatchResult OsxphotosRunnerTest::run(const QStringList &uuids, const QString &description,
                                                      bool google) {
    return QCoro::waitFor(engine().runOsxphotos(QUrl::fromLocalFile(m_dest), uuids, ScanSettings{},
                                                description, 0, 1, 1, google));
}

// Collects every log line whose text contains the fragment, in log order.
QList<LogLine> OsxphotosRunnerTest::logLinesWith(const QString &text) {
    QList<LogLine> found;
    for (const LogLine &line : engine().logLines()) {
        if (line.text.contains(text))
            found.append(line);
    }
    return found;
}

// The destination folder is created before any run, inside the fixture's own temporary folder.
void OsxphotosRunnerTest::init() {
    m_fixture = std::make_unique<EngineFixture>();
    m_fixture->makeEngine();
    m_tool = std::make_unique<FakeTool>();
    m_dest = m_fixture->dir.filePath(QStringLiteral("dest"));
    QDir().mkpath(m_dest);
}

// Overrides are cleared last, so a tool path or stop grace set by one test cannot reach the next.
void OsxphotosRunnerTest::cleanup() {
    m_fixture.reset();
    m_tool.reset();
    Config::clearOverrides();
}

// Checks the whole argument list for two identifiers: 20 entries, made of a fixed head of 13, a
// fresh report path, the export database, the library and a UUID list file.
void OsxphotosRunnerTest::commandLine() {
    QTemporaryDir library;
    m_fixture->library.bundle = library.path();
    // Set in the test's own environment to prove the tool inherits it; it is unset again at the
    // end.
    qputenv("ORVANE_RUNNER_MARK", "inherited");
    m_tool->install("exit 0");

    // Only the part before the first slash reaches the tool: "AAAA-1111/L0/001" becomes
    // "AAAA-1111".
    run({QStringLiteral("AAAA-1111/L0/001"), QStringLiteral("BBBB-2222")});

    const QStringList args = m_tool->arguments();
    QCOMPARE(args.size(), 20);
    // Edited versions are archived beside their originals.
    QCOMPARE(args.mid(0, 13),
             (QStringList{"export", m_dest, "--update", "--skip-live", "--skip-bursts", "--directory",
                          "{created.year}/{created.strftime,%B}", "--filename", "{original_name}",
                          "--no-progress", "--verbose", "--download-missing", "--report"}));
    const QString uuidPattern =
        QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    // The report path is new for each run: the temp folder, "ov-report-", an upper-case hex uuid,
    // then ".json".
    QVERIFY(QRegularExpression("^" + QRegularExpression::escape(QDir::tempPath()) + "/ov-report-" +
                               uuidPattern + "\\.json$")
                .match(args[13])
                .hasMatch());
    QCOMPARE(args.mid(14, 4),
             (QStringList{"--exportdb",
                          EngineLocations::engineDirectory() + "/" + exportStateDatabaseFileName(m_dest),
                          "--library", library.path()}));
    QCOMPARE(args[18], QStringLiteral("--uuid-from-file"));
    QVERIFY(QRegularExpression("^" + QRegularExpression::escape(QDir::tempPath()) + "/ov-uuids-" +
                               uuidPattern + "\\.txt$")
                .match(args[19])
                .hasMatch());
    // The list holds one identifier per line, with no trailing newline.
    QCOMPARE(readFile(m_tool->path("uuids")), QByteArray("AAAA-1111\nBBBB-2222"));
    // The tool's standard input is /dev/null, so it cannot block waiting for input.
    QCOMPARE(readFile(m_tool->path("stdin")), QByteArray("/dev/null\n"));
    QCOMPARE(readFile(m_tool->path("env")), QByteArray("inherited"));
    // The run's temporary files are gone afterwards.
    QVERIFY(!QFile::exists(args[13]));
    QVERIFY(!QFile::exists(args[19]));
    // The engine has dropped its handle on the process once the run is over.
    QVERIFY(engine().exportProcess.isNull());
    qunsetenv("ORVANE_RUNNER_MARK");
}

// When neither TMPDIR nor the data folder's tmp can hold the list, the identifiers go on the
// command line as repeated --uuid options, and one orange warning is logged.
void OsxphotosRunnerTest::identifiersOnTheCommandLineWhenTheListCannotBeWritten() {
    m_tool->install("exit 0");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_fixture->dir.filePath(QStringLiteral("no-such-folder")).toUtf8());
    // Nor can the private fallback folder be made.
    QVERIFY(QDir().mkpath(AppPaths::dataDirectory()));
    // A plain file named tmp stops the fallback folder from being created there.
    QFile blocker(AppPaths::dataDirectory() + QStringLiteral("/tmp"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    run({QStringLiteral("AAAA/L0/001"), QStringLiteral("BBBB")});
    // TMPDIR is restored before any check, so a failed check cannot leave it pointing at the
    // missing folder.
    tmp.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
    QVERIFY(blocker.remove());

    const QStringList args = m_tool->arguments();
    // Without a library bundle there is no --library pair. So after the head of 13, the report
    // path and the --exportdb pair, the --uuid options start at index 16 instead of 18.
    QCOMPARE(args.mid(16), (QStringList{"--uuid", "AAAA", "--uuid", "BBBB"}));
    QVERIFY(!args.contains(QStringLiteral("--library")));
    const QList<LogLine> warnings = logLinesWith(QStringLiteral("⚠ Could not write UUID file: "));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0].colour, LogColour::Orange);
}

// A TMPDIR naming a missing folder: the list and the report go to a private folder
// in the data folder, and the run reads its report as usual.
void OsxphotosRunnerTest::missingTemporaryFolderFallsBackToTheDataFolder() {
    m_tool->setReport("[]");
    // The body leaves a mark, while the tool is still running, that the report file it was given
    // exists.
    m_tool->install("[ -f \"$report\" ] && touch \"$d/reported\"");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_fixture->dir.filePath(QStringLiteral("no-such-folder")).toUtf8());
    run({QStringLiteral("AAAA")});
    tmp.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);

    QVERIFY(QFile::exists(m_tool->path(QStringLiteral("reported"))));
    const QStringList args = m_tool->arguments();
    const QString own = AppPaths::dataDirectory() + QStringLiteral("/tmp/");
    QVERIFY2(args[13].startsWith(own + QStringLiteral("ov-report-")), qPrintable(args[13]));
    const qsizetype list = args.indexOf(QStringLiteral("--uuid-from-file"));
    QVERIFY(list > 0 && args.value(list + 1).startsWith(own + QStringLiteral("ov-uuids-")));
    // The fallback is silent; only a list that cannot be written anywhere gives a warning.
    QVERIFY(logLinesWith(QStringLiteral("UUID file")).isEmpty());
    // Nothing the run wrote is left in the fallback folder.
    QVERIFY(QDir(own).isEmpty());
}

// Each run to a new temporary folder would otherwise leave a database behind.
// Google Photos keeps an edit with its photo: a run for it skips the renderings.
void OsxphotosRunnerTest::googleRunsShareOneExportStateDatabase() {
    m_tool->install("exit 0");
    run({QStringLiteral("AAAA")}, {}, true);
    // A Google run adds --skip-edited right after --update. That shifts --exportdb from index 14
    // to 15, and the database gets a fixed name instead of one derived from the destination.
    QCOMPARE(m_tool->arguments().mid(2, 2), (QStringList{"--update", "--skip-edited"}));
    QCOMPARE(m_tool->arguments().mid(15, 2),
             (QStringList{"--exportdb", EngineLocations::engineDirectory() + "/exportdb-google.db"}));
}

// A marked archive's state is named after its id, wherever it is mounted; the state an
// archive had before it was marked, named after its path, is taken over with it.
void OsxphotosRunnerTest::exportStateFollowsTheArchiveId() {
    m_tool->install("exit 0");
    // The marker file in the destination gives the archive its id.
    writeFile(m_dest + "/.orvane-archive", R"({"archiveId":"ARCHIVE-ID"})");
    const QString byPath = EngineLocations::engineDirectory() + "/" + exportStateDatabaseFileName(m_dest);
    const QString byId = EngineLocations::engineDirectory() + "/exportdb-ARCHIVE-ID.db";
    QVERIFY(QDir().mkpath(EngineLocations::engineDirectory()));
    {
        // A state database under the name derived from the path, given an extra version table,
        // stands for the state the archive had before it was marked.
        Result<SqliteDatabase> state =
            writeExportState(byPath, {{"2020/may/img_1.jpg", "2020/May/IMG_1.JPG", "AAAA"}});
        QVERIFY(state &&
                state.value().exec(u"CREATE TABLE version (id INTEGER, osxphotos TEXT, exportdb TEXT)"));
    }
    run({QStringLiteral("AAAA")});
    const QStringList arguments = m_tool->arguments();
    // The tool is pointed at the file named after the id; the path-named file was moved there, not
    // copied, since it no longer exists.
    QCOMPARE(arguments.value(arguments.indexOf("--exportdb") + 1), byId);
    QVERIFY(!QFile::exists(byPath));
    QVERIFY(QFile::exists(byId));
}

// The tool refuses a database it cannot read; the run sets it aside and gets a new one.
void OsxphotosRunnerTest::unusableExportStateDatabaseIsSetAside() {
    m_tool->install("exit 0");
    const QString database = EngineLocations::engineDirectory() + "/" + exportStateDatabaseFileName(m_dest);
    QVERIFY(QDir().mkpath(EngineLocations::engineDirectory()));
    // Both the database and its write-ahead log are filled with bytes that are not a database.
    for (const QString &path : {database, QString(database + "-wal")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database at all, not even close to one");
    }
    run({QStringLiteral("AAAA")});

    // The journal is set aside with the database, and no -shm file is left behind.
    QVERIFY(!QFile::exists(database + "-wal"));
    const QList<LogLine> notices = logLinesWith(QStringLiteral("The export state database was unreadable"));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices[0].colour, LogColour::Orange);
    const QStringList kept = QDir(EngineLocations::engineDirectory())
                                 .entryList({QFileInfo(database).fileName() + ".unreadable-*"});
    // The database and its journal, together.
    QCOMPARE(kept.filter(QRegularExpression("\\d+Z$")).size(), 1);
    QCOMPARE(kept.filter(QRegularExpression("Z-wal$")).size(), 1);
    QVERIFY(!QFile::exists(database + "-shm"));
    // Sorted by name, the stamp-only entry comes before its -wal twin, so kept.first() is the
    // database, and the notice names where it now lies.
    QVERIFY(notices[0].text.contains(EngineLocations::engineDirectory() + "/" + kept.first()));
}

// The tool would export the whole library.
void OsxphotosRunnerTest::noIdentifiersStartsNothing_data() {
    QTest::addColumn<QStringList>("identifiers");
    QTest::newRow("none") << QStringList();
    // An identifier that is empty before its first slash counts as none: "/L0/001" gives an empty
    // identifier.
    QTest::newRow("only empty ones") << QStringList{QString(), QStringLiteral("/L0/001")};
}

void OsxphotosRunnerTest::noIdentifiersStartsNothing() {
    QFETCH(QStringList, identifiers);
    m_tool->install("exit 0");
    QCOMPARE(countsOf(run(identifiers)), (Counts{0, 0, 0, 0}));
    // No args file means the script never ran, and nothing was logged either.
    QVERIFY(!QFile::exists(m_tool->path("args")));
    QVERIFY(engine().logLines().isEmpty());
}

void OsxphotosRunnerTest::launchFailure() {
    // The tool path names a file that does not exist. The batch counts one error, logs the launch
    // failure once and leaves the batch phase.
    Config::setOverride(QStringLiteral("ov.osxphotosPath"),
                        m_fixture->dir.filePath(QStringLiteral("absent")));
    QCOMPARE(countsOf(run({QStringLiteral("AAAA")})), (Counts{0, 0, 1, 0}));
    QCOMPARE(logLinesWith(QStringLiteral("✗ Failed to launch osxphotos: ")).size(), 1);
    QVERIFY(!engine().batchPhase());
}

// Without a report the printed lines are counted, the way the tool prints them.
void OsxphotosRunnerTest::linesOfTheRealTool() {
    const QByteArray d = (m_dest + QStringLiteral("/2020/May/")).toUtf8();
    m_tool->install("echo 'osxphotos version: 0.67.10'\n"
                    "echo 'Exporting 3 photos to " +
                    m_dest.toUtf8() +
                    "...'\n"
                    "echo 'Exporting IMG_1.JPG (A.jpeg) (1/3)'\n"
                    "echo 'Exported IMG_1.JPG to " +
                    d +
                    "IMG_1.JPG'\n"
                    "echo 'Exported new file " +
                    d +
                    "IMG_1.JPG'\n"
                    "echo '❌️  Exporting Terror.jpg (B.jpeg) (2/3)'\n"
                    "echo '❌️  Exported Terror.jpg to " +
                    d +
                    "Terror.jpg'\n"
                    "echo '❌️  Exported new file " +
                    d +
                    "Terror.jpg'\n"
                    "echo 'Error exporting photo (C: c.jpg) as c.jpg: [Errno 28] No space left on device'\n"
                    "echo 'Processed: 3 photos, exported: 2, updated: 0, skipped: 0, updated EXIF data: 0, "
                    "missing: 0, error: 1'\n"
                    "echo 'Elapsed time: 0:00:01'\n"
                    "echo \"Warning: export database '/e/x.db' is in a different directory than export "
                    "destination '" +
                    m_dest.toUtf8() +
                    "'\" >&2\n"
                    "echo 'Something went wrong and osxphotos encountered an error:' >&2\n");

    // Only the "Exported new file" lines count, so the paired "Exported … to" lines do not double
    // the figure: 2 copied. The error line and the failure line on stderr are the 2 errors.
    // Without a report the byte count stays 0.
    QCOMPARE(countsOf(run({"A", "B", "C"})), (Counts{2, 0, 2, 0}));

    QCOMPARE(engine().batchFileCount(), 2);
    // The name of the last exported file wins, read from after the tool's ❌️ marker.
    QCOMPARE(engine().currentExportFile(), QStringLiteral("Terror.jpg"));
    const QList<LogLine> log = engine().logLines();
    // The version, "Exporting…" and elapsed-time lines and the stderr warning about the database's
    // folder are not logged; only the three lines checked below are.
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].colour, LogColour::Red);
    QVERIFY(log[0].text.startsWith(QStringLiteral("Error exporting photo")));
    QCOMPARE(log[1].colour, LogColour::Secondary);
    // The closing figures in a person's words, the tool's own line behind them.
    QCOMPARE(log[1].text,
             QStringLiteral("Export tool: 2 files copied, 0 already there, 0 missing, 1 errors"));
    // The tool's raw summary line is kept as the detail of the rewritten line.
    QVERIFY(log[1].detail.startsWith(QStringLiteral("Processed: 3 photos")));
    QCOMPARE(log[2], (LogLine{"Something went wrong and osxphotos encountered an error:", LogColour::Red}));
}

// The tool's own report names neither asset nor size: both come from its export
// state database and the files on disk. Only the asset's main original is recorded.
void OsxphotosRunnerTest::reportOfTheRealTool_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<bool>("google");
    QTest::newRow("drive") << false << false;
    QTest::newRow("destination through a link") << true << false;
    QTest::newRow("Google Photos") << false << true;
}

void OsxphotosRunnerTest::reportOfTheRealTool() {
    QFETCH(bool, throughLink);
    QFETCH(bool, google);
    FakePhotoLibrary &library = m_fixture->library;
    library.addAsset(QStringLiteral("AAAA"), MediaType::Image, {}, 1000, true, QStringLiteral("IMG_1.JPG"));
    library.addAsset(QStringLiteral("BBBB"), MediaType::Image, {}, 500, true, QStringLiteral("IMG_2.HEIC"));
    for (const FakePhotoLibrary::Asset &asset : library.assets)
        engine().eligibleAssets.append(asset.asset);

    const QString real = m_dest;
    // Through a link, the report and the database name the real folder, while shown and recorded
    // paths use m_dest, the link.
    if (throughLink) {
        m_dest = m_fixture->dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(real, m_dest));
    }
    const QString folder = QStringLiteral("/2020/May/");
    // The JPEG and HEIC sizes match the sizes the library gives their assets, 1000 and 500.
    writeFile(real + folder + "IMG_1.JPG", QByteArray(1000, 'j'));
    writeFile(real + folder + "IMG_1.CR2", QByteArray(3000, 'r'));
    writeFile(real + folder + "IMG_2.HEIC", QByteArray(500, 'h'));
    // The database ties both IMG_1 files to AAAA, so they count as one exported asset with 1000 +
    // 3000 = 4000 bytes. IMG_2 is only skipped, so its 500 bytes are not added.
    m_tool->setExportState(
        {{"2020/May/IMG_1.JPG", "AAAA"}, {"2020/May/IMG_1.CR2", "AAAA"}, {"2020/May/IMG_2.HEIC", "BBBB"}});
    m_tool->setReport("[" + toolRow(real + folder + "IMG_1.JPG", true, false) + ",\n" +
                      toolRow(real + folder + "IMG_1.CR2", true, false) + ",\n" +
                      toolRow(real + folder + "IMG_2.HEIC", false, true) + ",\n" +
                      toolRow(real + "/c.jpg", false, false, "[Errno 28] No space left on device") + ",\n" +
                      toolRow(real + folder + "d.jpg", false, false, {}, true) + "]");
    m_tool->install("exit 0");

    // The copy error and the missing original both count as errors; the missing one is named.
    // Counts are of assets: the JPEG and the RAW beside it are one.
    QCOMPARE(countsOf(run({"AAAA/L0/001", "BBBB/L0/001", "CCCC", "DDDD"}, {}, google)),
             (Counts{1, 1, 2, 4000}));
    QCOMPARE(
        logLinesWith(QStringLiteral("d.jpg")),
        (QList<LogLine>{{QStringLiteral("⚠ Not archived, original missing: d.jpg"), LogColour::Orange}}));

    const QString shown = m_dest + folder;
    // Every file tied to an asset is listed, the RAW too, under the destination as the run was
    // given it.
    QCOMPARE(engine().exportedFileAssets, (QHash<QString, QString>{{shown + "IMG_1.JPG", "AAAA"},
                                                                   {shown + "IMG_1.CR2", "AAAA"},
                                                                   {shown + "IMG_2.HEIC", "BBBB"}}));
    const auto &records = m_fixture->ssdDB.records();
    // A Google Photos run leaves the drive records untouched.
    if (google) {
        QVERIFY(records.isEmpty());
        return;
    }
    // Only AAAA and BBBB are recorded: CCCC failed and DDDD's original was missing. Each record's
    // size is that of its main original only.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.value("AAAA").fileSize, 1000);
    QCOMPARE(records.value("AAAA").path, shown + "IMG_1.JPG");
    // Every file of the asset, the main original first, each with its content digest.
    QCOMPARE(records.value("AAAA").files,
             (QList<RecordFile>{{shown + "IMG_1.JPG", 1000, sha256(QByteArray(1000, 'j'))},
                                {shown + "IMG_1.CR2", 3000, sha256(QByteArray(3000, 'r'))}}));
    QCOMPARE(records.value("BBBB").fileSize, 500);
    QCOMPARE(records.value("BBBB").path, shown + "IMG_2.HEIC");
    QCOMPARE(records.value("BBBB").files,
             (QList<RecordFile>{{shown + "IMG_2.HEIC", 500, sha256(QByteArray(500, 'h'))}}));
}

// The library keeps a name as the Mac's file system gave it, often decomposed; the tool
// writes it composed. Both are the same original.
void OsxphotosRunnerTest::composedAndDecomposedNamesMatch_data() {
    QTest::addColumn<QString>("libraryName");
    QTest::addColumn<QString>("toolName");
    const QString decomposed = QStringLiteral("Fri\u0301test.jpg");
    const QString composed = QStringLiteral("Fr\u00edtest.jpg");
    QTest::newRow("decomposed in the library") << decomposed << composed;
    QTest::newRow("composed in both") << composed << composed;
    QTest::newRow("decomposed in both") << decomposed << decomposed;
    // Case and composition differ together, and the names still match.
    QTest::newRow("case and composition") << QStringLiteral("FRI\u0301TEST.JPG") << composed;
}

void OsxphotosRunnerTest::composedAndDecomposedNamesMatch() {
    QFETCH(QString, libraryName);
    QFETCH(QString, toolName);
    m_fixture->library.addAsset(QStringLiteral("AAAA"), MediaType::Image, {}, 4, true, libraryName);
    engine().eligibleAssets.append(m_fixture->library.assets.first().asset);
    const QString file = m_dest + QStringLiteral("/2020/May/") + toolName;
    writeFile(file, "jpeg");
    m_tool->setExportState({{QStringLiteral("2020/May/") + toolName, "AAAA"}});
    m_tool->setReport("[" + toolRow(file, true, false) + "]");
    m_tool->install("exit 0");
    run({"AAAA"});
    // The record keeps the tool's spelling of the path, not the library's.
    QCOMPARE(m_fixture->ssdDB.records().value("AAAA").path, file);
}

// A copy is read back once written; where the library's original is here, the two must
// hold the same bytes. A file found up to date is read back too and must still hold the
// bytes recorded for it: the tool judges only its size and time.
void OsxphotosRunnerTest::copiesAreProvenAgainstTheLibrary() {
    FakePhotoLibrary &library = m_fixture->library;
    // This identity is stored in each record the run writes, as checked for SAME below.
    library.identity = QStringLiteral("THIS-LIBRARY");
    const QString originals = m_fixture->dir.filePath(QStringLiteral("originals"));
    const auto addAsset = [&](const QString &uuid, const QByteArray &original) {
        FakePhotoLibrary::Asset &asset =
            library.addAsset(uuid, MediaType::Image, {}, original.size(), true, uuid + ".JPG");
        // Each asset's first resource points at a real file holding the library's bytes, so the
        // copy can be compared against it.
        asset.resources.first().localPath = originals + "/" + uuid;
        writeFile(asset.resources.first().localPath, original);
        engine().eligibleAssets.append(asset.asset);
    };
    addAsset(QStringLiteral("SAME"), "same bytes");
    addAsset(QStringLiteral("DIFF"), "other data");
    addAsset(QStringLiteral("KEPT"), "up to date");
    addAsset(QStringLiteral("ROT"), "rot bytes!");
    const QString folder = m_dest + QStringLiteral("/2020/May/");
    writeFile(folder + "SAME.JPG", "same bytes");
    writeFile(folder + "DIFF.JPG", "bytes here");
    writeFile(folder + "KEPT.JPG", "up to date");
    writeFile(folder + "ROT.JPG", "rot bytes?"); // a bit flipped on the drive since it was recorded
    // KEPT and ROT were recorded earlier with the digest of their library bytes; ROT's copy on the
    // drive now differs in its last character.
    const QList<SSDExportDB::Entry> before{
        {"KEPT", 10, folder + "KEPT.JPG", {{folder + "KEPT.JPG", 10, sha256("up to date")}}},
        {"ROT", 10, folder + "ROT.JPG", {{folder + "ROT.JPG", 10, sha256("rot bytes!")}}}};
    m_fixture->ssdDB.recordExports(before);
    m_tool->setExportState({{"2020/May/SAME.JPG", "SAME"},
                            {"2020/May/DIFF.JPG", "DIFF"},
                            {"2020/May/KEPT.JPG", "KEPT"},
                            {"2020/May/ROT.JPG", "ROT"}});
    // The report calls KEPT and ROT skipped, so the runner must read both back itself.
    m_tool->setReport("[" + toolRow(folder + "SAME.JPG", true, false) + ",\n" +
                      toolRow(folder + "DIFF.JPG", true, false) + ",\n" +
                      toolRow(folder + "KEPT.JPG", false, true) + ",\n" +
                      toolRow(folder + "ROT.JPG", false, true) + "]");
    // SAME and DIFF were both copied, 10 bytes each, giving 2 exported and 20 bytes even though
    // DIFF is refused afterwards. DIFF and ROT are the 2 errors, and only KEPT counts as skipped.
    m_tool->install("exit 0");

    // Only the copy that still holds its bytes is up to date; the damaged one is an error.
    QCOMPARE(countsOf(run({"SAME", "DIFF", "KEPT", "ROT"})), (Counts{2, 1, 2, 20}));
    const auto &records = m_fixture->ssdDB.records();
    QCOMPARE(records.value("SAME").files.first().sha256, sha256("same bytes"));
    QCOMPARE(records.value("SAME").library, "THIS-LIBRARY"); // the record proves this library's asset
    QVERIFY(!records.contains("DIFF"));
    QCOMPARE(records.value("KEPT").files.first().sha256, sha256("up to date"));
    QCOMPARE(records.value("ROT").files.first().sha256, sha256("rot bytes!")); // kept, so deletion refuses
    QCOMPARE(logLinesWith("DIFF.JPG").size(), 1);
    QCOMPARE(logLinesWith("DIFF.JPG").first().text,
             "✗ DIFF.JPG differs from the library's original — not recorded");
    QCOMPARE(logLinesWith("DIFF.JPG").first().colour, LogColour::Red);
    QCOMPARE(logLinesWith("ROT.JPG").size(), 1);
    QCOMPARE(logLinesWith("ROT.JPG").first().text,
             "✗ ROT.JPG on the drive no longer matches its recorded copy — not up to date; check the "
             "archive to repair it");
}

// An older report form names the asset and the size itself.
void OsxphotosRunnerTest::reportWithAssetsAndSizes() {
    // Rows here carry uuid and filesize themselves. The first size is beyond the 32-bit range and
    // must come through whole into the counts and the records.
    m_tool->setReport(R"([{"uuid": "AAAA", "filesize": 5368709121, "exported": true},
                              {"uuid": "BBBB", "filesize": 10, "exported": false, "skipped": true},
                              {"uuid": "CCCC", "exported": true},
                              {"uuid": "DDDD", "exported": false, "skipped": false, "error": true}])");
    m_tool->install("exit 0");

    // AAAA and CCCC are exported, BBBB skipped, DDDD an error. The bytes are AAAA's alone, since
    // CCCC has no size.
    QCOMPARE(countsOf(run({"AAAA", "BBBB", "CCCC", "DDDD"})), (Counts{2, 1, 1, 5368709121}));

    const auto &records = m_fixture->ssdDB.records();
    // The skipped BBBB is still recorded with its size, and CCCC with 0; DDDD is not recorded.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.value("AAAA").fileSize, 5368709121);
    QCOMPARE(records.value("BBBB").fileSize, 10);
    QCOMPARE(records.value("CCCC").fileSize, 0);
}

void OsxphotosRunnerTest::progress_data() {
    QTest::addColumn<int>("identifiers");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("remaining");
    // 3 of 10 files after 6 s gives 0.25 + 0.3 × 0.5 = 0.4 progress, 3 / 6 = 0.5 files/sec, and 7
    // files left / 0.5 = 14 s.
    QTest::newRow("3 of 10 after 6 s")
        << 10 << "Writing… 3 of 10 files" << 0.25 + 0.3 * 0.5 << "0.5 files/sec"
        << "~14s left";
    // With only 2 identifiers the count stops at 2: progress reaches 0.25 + 0.5 = 0.75, the rate
    // is 2 / 6 ≈ 0.3, and there is no time left to show.
    QTest::newRow("more files than identifiers") << 2 << "Writing… 2 of 2 files" << 0.75 << "0.3 files/sec"
                                                 << "";
}

void OsxphotosRunnerTest::progress() {
    QFETCH(int, identifiers);
    QFETCH(QString, label);
    QFETCH(double, progress);
    QFETCH(QString, speed);
    QFETCH(QString, remaining);
    QByteArray lines;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        const QByteArray path = m_dest.toUtf8() + "/2020/May/" + name;
        lines += "echo 'Exported " + QByteArray(name) + " to " + path + "'\necho 'Exported new file " + path +
                 "'\n";
    }
    // The script waits for a go file before printing and for a done file before exiting, so the
    // test can check the engine mid-run.
    m_tool->install("while [ ! -f \"$d/go\" ]; do sleep 0.02; done\n" + lines +
                    "while [ ! -f \"$d/done\" ]; do sleep 0.02; done\nexit 0");
    QStringList uuids;
    for (int i = 0; i < identifiers; ++i)
        uuids.append(QStringLiteral("UUID-%1").arg(i));

    QCoro::Task<OrvaneViewModel::BatchResult> task = engine().runOsxphotos(
        QUrl::fromLocalFile(m_dest), uuids, ScanSettings{}, QStringLiteral("Chunk 2"), 0.25, 0.5, 20, false);
    // The progress label gains a dot as time passes, from one to two.
    QTRY_COMPARE(engine().progressLabel(), QStringLiteral("Exporting Chunk 2."));
    QCOMPARE(engine().batchLabel(), QStringLiteral("Exporting Chunk 2…"));
    // Moving the start back by 6 s fixes the elapsed time that the rate and remaining time come
    // from.
    engine().setBatchStartTime(QDateTime::currentDateTime().addSecs(-6));
    writeFile(m_tool->path("go"), {});

    QTRY_COMPARE(engine().batchFileCount(), 3);
    QCOMPARE(engine().batchLabel(), label);
    QCOMPARE(engine().progress(), progress);
    QCOMPARE(engine().batchSpeedLabel(), speed);
    QCOMPARE(engine().batchETALabel(), remaining);
    QCOMPARE(engine().currentExportFile(), QStringLiteral("c.jpg"));
    QCOMPARE(engine().batchLastFile(), QStringLiteral("c.jpg"));
    // The status numbers the file being written, never above the number of identifiers.
    QCOMPARE(engine().exportStatus(), QStringLiteral("Writing file %1").arg(std::min(3, identifiers)));
    QTRY_COMPARE(engine().progressLabel(), QStringLiteral("Exporting Chunk 2.."));

    writeFile(m_tool->path("done"), {});
    QCOMPARE(countsOf(QCoro::waitFor(std::move(task))), (Counts{3, 0, 0, 0}));
    // After the run, the batch phase, start time, rate and remaining-time labels are all cleared.
    QVERIFY(!engine().batchPhase());
    QVERIFY(!engine().batchStartTime().isValid());
    QVERIFY(engine().batchSpeedLabel().isEmpty());
    QVERIFY(engine().batchETALabel().isEmpty());
}

void OsxphotosRunnerTest::nameSplitAcrossWrites() {
    // The script splits a two-byte UTF-8 character across two writes 0.3 s apart. The runner must
    // join the bytes before decoding, or the name would not come out as café.jpg.
    m_tool->install("printf 'Exported new file " + m_dest.toUtf8() +
                    "/caf\\303'\nsleep 0.3\nprintf '\\251.jpg\\n'");
    QCOMPARE(countsOf(run({"AAAA"})), (Counts{1, 0, 0, 0}));
    QCOMPARE(engine().currentExportFile(), QStringLiteral("caf\u00E9.jpg"));
}

void OsxphotosRunnerTest::lateLinesOfAnEarlierRunAreDropped() {
    // The handler keeps the run token it was built with. Giving the engine a new token makes this
    // a handler from an earlier run, whose lines change neither the count nor the log.
    BatchOutputHandler handler(engine(), {QUuid::createUuid(), 10, 10, 0, 1, {}});
    engine().batchRunToken = QUuid::createUuid();
    handler.handle({QStringLiteral("Exported new file /d/a.jpg"), QStringLiteral("Error exporting photo")});
    QCOMPARE(engine().batchFileCount(), 0);
    QVERIFY(engine().logLines().isEmpty());
}

// The tool ending with a failure of its own is an error of the batch, not a success.
void OsxphotosRunnerTest::failingExitIsReported() {
    // A non-zero exit sets toolFailed, counts one error and logs the exit code.
    m_tool->install("exit 3");
    const OrvaneViewModel::BatchResult result = run({"AAAA"});
    QVERIFY(result.toolFailed);
    QCOMPARE(result.errors, 1);
    QCOMPARE(logLinesWith(QStringLiteral("osxphotos failed")),
             (QList<LogLine>{{QStringLiteral("✗ osxphotos failed (exit code 3)"), LogColour::Red}}));
}

// A stopped tool that ignores the request is killed; the rows it finished (in a
// report it never closed) still count, and the stop is not reported as a failure.
void OsxphotosRunnerTest::stopIgnoredThenKilled() {
    // A 200 ms grace keeps the wait before the kill short.
    Config::setOverride(QStringLiteral("ov.osxphotosStopGraceMs"), QStringLiteral("200"));
    // The report stops 40 characters into its second row, as if the tool were killed mid-write;
    // the complete first row must still be read.
    m_tool->setReport("[" + toolRow(m_dest + "/a.jpg", true, false) + ",\n" +
                      toolRow(m_dest + "/b.jpg", true, false).left(40));
    writeFile(m_dest + "/a.jpg", QByteArray(7, 'a'));
    m_tool->setExportState({{"a.jpg", "AAAA"}});
    // trap '' TERM makes the shell ignore the stop signal, so only a kill can end it.
    m_tool->install("trap '' TERM\necho 'Exported new file " + m_dest.toUtf8() +
                    "/a.jpg'\nwhile :; do sleep 0.05; done");

    QCoro::Task<OrvaneViewModel::BatchResult> task = engine().runOsxphotos(
        QUrl::fromLocalFile(m_dest), {"AAAA", "BBBB"}, ScanSettings{}, {}, 0, 1, 1, false);
    // Waiting for the first file makes sure the script is past its trap and printing before the
    // stop.
    QTRY_COMPARE(engine().batchFileCount(), 1);
    engine().cancel();
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 5000);
    // Only a.jpg counts, with its 7 bytes; the cut row adds nothing, and the stop adds no error.
    QCOMPARE(countsOf(QCoro::waitFor(std::move(task))), (Counts{1, 0, 0, 7}));

    QCOMPARE(m_fixture->ssdDB.records().value("AAAA").fileSize, 7);
    QVERIFY(logLinesWith(QStringLiteral("exited with code")).isEmpty());
    QVERIFY(engine().exportProcess.isNull());
}

ORVANE_TEST_MAIN(OsxphotosRunnerTest)
#include "OsxphotosRunnerTest.moc"
