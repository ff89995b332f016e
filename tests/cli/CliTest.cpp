// The headless commands as a user runs them: the real `orvane` binary.
#include "LibraryFixtures.h"
#include "TestEnvironment.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

class Cli {
public:
    Cli() {
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("ORVANE_OSXPHOTOS", QStringLiteral(ORVANE_BIN_DIR) + "/osxphotos-standin");
        env.remove("ORVANE_PHOTOS_LIBRARY");
    }

    void start(QProcess &process, const QStringList &arguments) {
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice());
        // Its own process group, so a test can kill the command and its tool together.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane", arguments);
    }

    Run run(const QStringList &arguments) {
        QProcess process;
        start(process, arguments);
        process.waitForFinished(120000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QJsonObject json(const QStringList &arguments) {
        const Run result = run(arguments);
        const qsizetype start = result.out.indexOf(QLatin1String("\n{"));
        return QJsonDocument::fromJson(result.out.mid(start).toUtf8()).object();
    }

    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

const QStringList everything{"--cutoff", "2100-01-01", "--keep-favourites", "no", "--protect-albums", "none"};

QStringList filesBelow(const QString &folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

class CliTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusals();
    void refusals_data();
    void scanJson();
    void albums();
    void exportDeleteHistory();
    void killedCommandLosesNothing();
};

void CliTest::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2
                                     << "unknown command \"frobnicate\"; run \"orvane help\" for the list";
    QTest::newRow("unknown option") << QStringList{"scan", "--bogus"} << 2 << "Unknown option 'bogus'.";
    QTest::newRow("bad age") << QStringList{"scan", "--age", "40"} << 2
                             << "--age must be a whole number from 0 to 39";
    QTest::newRow("age and cutoff") << QStringList{"scan", "--age", "1", "--cutoff", "2020-01-01"} << 2
                                    << "--age and --cutoff cannot be combined";
    QTest::newRow("bad date") << QStringList{"scan", "--cutoff", "2020-13-01"} << 2
                              << "--cutoff must be a date written YYYY-MM-DD";
    QTest::newRow("both type filters") << QStringList{"scan", "--photos-only", "--videos-only"} << 2
                                       << "--photos-only and --videos-only cannot be combined";
    QTest::newRow("missing library") << QStringList{"scan", "--library", "/nonexistent/Lib.photoslibrary"}
                                     << 1 << "no Photos library at /nonexistent/Lib.photoslibrary";
    QTest::newRow("no library at all")
        << QStringList{"albums"} << 1
        << "no Photos library found; pass --library PATH or set ORVANE_PHOTOS_LIBRARY";
    QTest::newRow("export without a target")
        << QStringList{"export"} << 2 << "export needs exactly one of --to DIR and --google";
}

void CliTest::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Cli cli;
    const Run result = cli.run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, "orvane: " + message + "\n");
}

void CliTest::scanJson() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    // A folder that is not a Photos library is refused in one line.
    const Run refused = cli.run({"scan", "--library", cli.dir.path()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.out.contains("Photos access denied."));
    QCOMPARE(refused.err.count('\n'), 1);

    const QJsonObject result = cli.json(QStringList{"scan", "--library", library, "--json"} + everything);
    const QJsonObject stats = result["stats"].toObject();
    const QJsonArray eligible = result["eligible"].toArray();
    QCOMPARE(stats["readyOriginals"].toInteger() + stats["optimisedOnly"].toInteger(), eligible.size());
    QCOMPARE(result["local"].toArray().size() + result["cloud"].toArray().size(), eligible.size());
    QCOMPARE(result["sizes"].toObject().size(), eligible.size());
    QVERIFY(QDateTime::fromString(stats["oldest"].toString(), Qt::ISODate).isValid());
    QCOMPARE(stats["exportDestination"].toString(), "localFolder");
    QVERIFY(eligible.first().toString().endsWith("/L0/001"));
}

void CliTest::albums() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const QJsonArray albums = cli.json({"albums", "--library", library, "--json"})["albums"].toArray();
    QVERIFY(albums.size() >= 2);
    QStringList titles;
    for (const QJsonValue &album : albums)
        titles.append(album["title"].toString());
    QVERIFY(std::is_sorted(titles.begin(), titles.end()));
}

void CliTest::exportDeleteHistory() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const QString dest = cli.dir.filePath("Archive");
    const QJsonObject exported =
        cli.json(QStringList{"export", "--library", library, "--to", dest, "--json"} + everything);
    QVERIFY(exported["exported"].toInteger() > 0);
    QCOMPARE(exported["errors"].toInteger(), 0);
    QCOMPARE(exported["history"].toObject()["destination"].toString(), "Archive");

    const Run refusedDelete = cli.run(QStringList{"delete", "--library", library} + everything);
    QCOMPARE(refusedDelete.exitCode, 1); // no terminal to say yes

    // Every batch fails while the list of deleted assets cannot be written.
    const QString deletedList = cli.dir.filePath("data/Orvane/deleted");
    QVERIFY(QFile(deletedList).open(QIODevice::WriteOnly));
    const Run failed = cli.run(QStringList{"delete", "--library", library, "--yes"} + everything);
    QCOMPARE(failed.exitCode, 1);
    QVERIFY(failed.out.contains("Error deleting batch: "));
    QVERIFY(failed.out.contains("✓ Deleted 0 items"));
    QVERIFY(QFile::remove(deletedList));

    const Run deleted = cli.run(QStringList{"delete", "--library", library, "--yes"} + everything);
    QCOMPARE(deleted.exitCode, 0);
    QVERIFY(deleted.out.contains(QRegularExpression("✓ Deleted \\d+ items")));
    const QJsonObject after = cli.json(QStringList{"scan", "--library", library, "--json"} + everything);
    QCOMPARE(after["eligible"].toArray().size(), 0);

    const QJsonArray history = cli.json({"history", "--json"})["history"].toArray();
    QCOMPARE(history.size(), 1);
    QVERIFY(history.first()["deleted"].toInteger() > 0);
}

void CliTest::killedCommandLosesNothing() {
    Cli cli;
    SampleLibraryOptions options;
    options.assetCount = 40;
    options.originalSize = 4 * 1024 * 1024;
    const QString library = LibraryFixtures::writeSample(cli.dir.path(), options);
    const QString dest = cli.dir.filePath("Archive");
    const QStringList exportArguments =
        QStringList{"export", "--library", library, "--to", dest} + everything;

    // The command and its tool die together as soon as a file is written.
    QProcess process;
    cli.start(process, exportArguments);
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!filesBelow(dest).isEmpty(), 30000);
    ::kill(-pid_t(process.processId()), SIGKILL);
    process.waitForFinished();
    QVERIFY(filesBelow(dest).size() < 40);

    QCOMPARE(cli.run(exportArguments).exitCode, 0);
    const QStringList files = filesBelow(dest);
    const QJsonObject scan = cli.json(QStringList{"scan", "--library", library, "--json"} + everything);
    QFile recordsFile(cli.dir.filePath("data/Orvane/ssd-exports.json"));
    QVERIFY(recordsFile.open(QIODevice::ReadOnly));
    const QJsonObject records = QJsonDocument::fromJson(recordsFile.readAll()).object();
    for (const QJsonValue &id : scan["eligible"].toArray()) {
        const QString uuid = id.toString().section('/', 0, 0);
        QVERIFY2(records.contains(uuid), qPrintable(uuid));
    }
    for (const QString &file : files)
        QVERIFY2(!file.contains(" (1)"), qPrintable(file));
    QCOMPARE(files.size(), scan["local"].toArray().size() + scan["cloud"].toArray().size() +
                               (files.filter(QRegularExpression("\\.(CR2|cr2|DNG|dng)$")).size()));
}

ORVANE_TEST_MAIN(CliTest)
#include "CliTest.moc"
