// The headless commands as a user runs them: the real `orvane` binary.
#include "FakeGoogleServer.h"
#include "Files.h"
#include "HttpsTestServer.h"
#include "LibraryFixtures.h"
#include "Processes.h"
#include "TestEnvironment.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTcpServer>

#include <csignal>
#include <unistd.h>

namespace {

// Outcome of one finished command: the exit code, which stays -1 until a process has reported one,
// and both output streams decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the real binary in a sealed world. The temporary folder holds home, configuration and data,
// and env starts as a copy of this process's environment with overrides. Tests change env or input
// before calling start or run, and each call uses the values current at that moment, so one Cli
// can run a sequence of commands that share the same data folder.
class Cli {
public:
    // The constructor body runs after every member is initialised, so dir already exists here.
    // HOME and the XDG folders point into it, so settings, locks and records land there and not in
    // the user's own folders. ORVANE_PHOTOS_LIBRARY is removed so that an inherited value cannot
    // choose the library.
    Cli() {
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("ORVANE_OSXPHOTOS", QStringLiteral(ORVANE_BIN_DIR) + "/osxphotos-standin");
        env.remove("ORVANE_PHOTOS_LIBRARY");
    }

    // Does not wait for the process. The environment, standard input and working folder are
    // applied at this call, and the working folder is the temporary folder, so relative paths
    // given to a command resolve there. relativePaths relies on this.
    void start(QProcess &process, const QStringList &arguments) {
        process.setProcessEnvironment(env);
        process.setStandardInputFile(input);
        process.setWorkingDirectory(dir.path());
        // Its own process group, so a test can kill the command and its tool together.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        // ORVANE_BIN_DIR is a compile-time string, so the binary under test is the one built
        // alongside this test.
        process.start(QStringLiteral(ORVANE_BIN_DIR) + "/orvane", arguments);
    }

    // Blocking variant of start: waits up to 120000 ms, two minutes, then reads each stream whole.
    // A command that needs the test's event loop, such as one talking to an in-process server,
    // must not go through here.
    Run run(const QStringList &arguments) {
        QProcess process;
        start(process, arguments);
        process.waitForFinished(120000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // With --json, standard output is the document and nothing else.
    QJsonObject json(const QStringList &arguments) {
        // The parse result is only warned about. On failure QJsonDocument::object() gives an empty
        // object, so the calling test then sees absent keys that read as 0 or empty and fails on
        // its own checks.
        const Run result = run(arguments);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            qWarning().noquote() << "not a JSON document alone:" << error.errorString()
                                 << result.out.left(200);
        return document.object();
    }

    // XDG_DATA_HOME plus "Orvane". The tests read or plant run.lock, the deleted list,
    // ssd-exports.json and uv-child.pid under this folder.
    QString dataFolder() const { return dir.filePath("data/Orvane"); }

    // Removed with its contents when the Cli is destroyed, so nothing is shared between tests.
    QTemporaryDir dir;
    // Starts from the system environment so that PATH and similar values reach the command; the
    // constructor and the tests then edit this copy.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The null device by default, so a command that reads standard input sees end of file at once
    // instead of blocking. accountRequestUsesTls swaps in a password file.
    QString input = QProcess::nullDevice();
};

// Rules that hold nothing back: a cutoff date far in the future, favourites not kept and no album
// protected. Tests append these so that the sample library's assets are eligible.
const QStringList everything{"--cutoff", "2100-01-01", "--keep-favourites", "no", "--protect-albums", "none"};

// Lists regular files at any depth, relative to folder and sorted, so first() is stable between
// runs. A folder that does not exist yields an empty list, and killedCommandLosesNothing polls
// before the destination has been made.
QStringList filesBelow(const QString &folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name without the suffix.
class CliTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusals();
    void refusals_data();
    void scanJson();
    void libraryRefusals();
    void albumRules_data();
    void albumRules();
    void commandHelp_data();
    void commandHelp();
    void nonUtf8DestinationIsRefused();
    void googleNotConfigured();
    void googleFromTheCommandLine();
    void secondRunIsRefused();
    void staleLockIsTakenOver();
    void accountRequestUsesTls();
    void progressLineOnlyOnTerminal();
    void albums();
    void relativePaths();
    void exportDeleteHistory();
    void killedCommandLosesNothing();
    void namedLibraryIsNeverReplaced();
    void destinationInsideTheLibraryIsRefused_data();
    void destinationInsideTheLibraryIsRefused();
    void failuresEndInExitOne();
    void installationEndsWithTheCommand_data();
    void installationEndsWithTheCommand();
    void verifyFindsAndRepairsDamage();
};

// Each row holds the arguments, the expected exit code, and the stderr message without its
// "orvane: " prefix and newline. In these rows, mistakes in the arguments end in 2, and a missing
// library or display ends in 1.
void CliTest::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2
                                     << "unknown command \"frobnicate\"; run \"orvane help\" for the list";
    QTest::newRow("unknown option") << QStringList{"scan", "--bogus"} << 2 << "Unknown option 'bogus'.";
    // 40 is one past the accepted range, 0 to 39.
    QTest::newRow("bad age") << QStringList{"scan", "--age", "40"} << 2
                             << "--age must be a whole number from 0 to 39";
    QTest::newRow("age and cutoff") << QStringList{"scan", "--age", "1", "--cutoff", "2020-01-01"} << 2
                                    << "--age and --cutoff cannot be combined";
    // Month 13 makes the date invalid even though its shape is right.
    QTest::newRow("bad date") << QStringList{"scan", "--cutoff", "2020-13-01"} << 2
                              << "--cutoff must be a date written YYYY-MM-DD";
    // Here and in the next row, the whole value must be a date: trailing text or a time after a
    // valid date is refused with the same message.
    QTest::newRow("date with trailing text") << QStringList{"scan", "--cutoff", "2020-01-01garbage"} << 2
                                             << "--cutoff must be a date written YYYY-MM-DD";
    QTest::newRow("date with a time") << QStringList{"scan", "--cutoff", "2020-01-01T10:00"} << 2
                                      << "--cutoff must be a date written YYYY-MM-DD";
    QTest::newRow("empty destination") << QStringList{"export", "--to", ""} << 2 << "--to needs a folder";
    QTest::newRow("empty destination joined") << QStringList{"export", "--to="} << 2 << "--to needs a folder";
    // Never the default library instead.
    const QStringList emptyLibrary{"--library=", "--cutoff", "2100-01-01"};
    QTest::newRow("empty library, scan")
        << QStringList{"scan"} + emptyLibrary << 2 << "--library needs a path";
    QTest::newRow("empty library, delete")
        << QStringList{"delete", "--yes"} + emptyLibrary << 2 << "--library needs a path";
    QTest::newRow("empty library, export")
        << QStringList{"export", "--to", "/nonexistent/Archive"} + emptyLibrary << 2
        << "--library needs a path";
    QTest::newRow("empty library, albums")
        << QStringList{"albums", "--library="} << 2 << "--library needs a path";
    QTest::newRow("empty library given apart")
        << QStringList{"scan", "--library", ""} << 2 << "--library needs a path";
    QTest::newRow("both type filters") << QStringList{"scan", "--photos-only", "--videos-only"} << 2
                                       << "--photos-only and --videos-only cannot be combined";
    // The path is well formed but absent, so this is a failure of the environment, exit 1, not a
    // usage error.
    QTest::newRow("missing library") << QStringList{"scan", "--library", "/nonexistent/Lib.photoslibrary"}
                                     << 1 << "no Photos library at /nonexistent/Lib.photoslibrary";
#ifdef ORVANE_WITH_WINDOW
    // Built only with the window. No arguments asks for it, and refusals removes every display
    // variable first.
    QTest::newRow("window without a display") << QStringList{} << 1
                                              << "no display to open the window on; the headless commands "
                                                 "need none (run \"orvane help\" for the list)";
#endif
    // HOME points into an empty temporary folder and ORVANE_PHOTOS_LIBRARY is unset, so there is
    // no default library to fall back on.
    QTest::newRow("no library at all")
        << QStringList{"albums"} << 1
        << "no Photos library found; pass --library PATH or set ORVANE_PHOTOS_LIBRARY";
    QTest::newRow("export without a target")
        << QStringList{"export"} << 2 << "export needs exactly one of --to DIR and --google";
}

// Every row is checked against the exact stderr text, so an extra line or a missing prefix fails
// the row.
void CliTest::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Cli cli;
    // Cleared for every row, so the window row meets no display and the other rows behave as they
    // would on a headless machine.
    for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        cli.env.remove(QString::fromLatin1(display));
    const Run result = cli.run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.err, "orvane: " + message + "\n");
}

void CliTest::scanJson() {
    Cli cli;
    // writeSample builds a sample library inside the temporary folder and returns its path.
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    // A folder that is not a Photos library is refused in one line.
    const Run refused = cli.run({"scan", "--library", cli.dir.path()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.out.contains("is not a Photos library"));
    QCOMPARE(refused.err.count('\n'), 1);

    // The log goes to standard error, so that standard output is the document alone.
    const Run plain = cli.run(QStringList{"scan", "--library", library, "--json"} + everything);
    QCOMPARE(plain.exitCode, 0);
    QVERIFY(plain.out.startsWith('{'));
    QVERIFY(plain.err.contains("Scanning library…"));

    // A separate run, parsed through Cli::json, whose warning flags any stray text in stdout.
    const QJsonObject result = cli.json(QStringList{"scan", "--library", library, "--json"} + everything);
    const QJsonObject stats = result["stats"].toObject();
    const QJsonArray eligible = result["eligible"].toArray();
    // Three ways of counting must agree. Ready originals plus optimised-only equals the eligible
    // list; local plus cloud entries equals it too; and sizes holds one key per eligible asset.
    QCOMPARE(stats["readyOriginals"].toInteger() + stats["optimisedOnly"].toInteger(), eligible.size());
    QCOMPARE(result["local"].toArray().size() + result["cloud"].toArray().size(), eligible.size());
    QCOMPARE(result["sizes"].toObject().size(), eligible.size());
    QVERIFY(QDateTime::fromString(stats["oldest"].toString(), Qt::ISODate).isValid());
    QCOMPARE(stats["exportDestination"].toString(), "localFolder");
    // Eligible entries are paths of the form identifier/L0/001. killedCommandLosesNothing takes
    // the part before the first slash as the asset's identifier.
    QVERIFY(eligible.first().toString().endsWith("/L0/001"));
}

void CliTest::libraryRefusals() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const QString dest = cli.dir.filePath("Archive");

    // The destination is made only once the library has been read.
    const Run missing =
        cli.run({"export", "--library", cli.dir.filePath("none.photoslibrary"), "--to", dest});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(!QFileInfo::exists(dest));

    // An empty regular file given the library suffix; the error must call it a file, not a missing
    // folder.
    QFile file(cli.dir.filePath("file.photoslibrary"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const Run notFolder = cli.run({"scan", "--library", file.fileName()});
    QCOMPARE(notFolder.exitCode, 1);
    QVERIFY2(notFolder.err.contains("is a file"), qPrintable(notFolder.err));
    QVERIFY(!notFolder.err.contains("no such folder"));

    // A damaged database says what is wrong, and only that.
    QFile database(library + "/database/Photos.sqlite");
    QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
    database.write(QByteArray(4096, 'x'));
    database.close();
    const Run corrupt = cli.run(QStringList{"export", "--library", library, "--to", dest} + everything);
    QCOMPARE(corrupt.exitCode, 1);
    // One line on stderr, no misleading access-denied text on stdout, and still no destination
    // folder.
    QCOMPARE(corrupt.err.count('\n'), 1);
    QVERIFY(!corrupt.out.contains("Photos access denied"));
    QVERIFY(!QFileInfo::exists(dest));
}

// "@first" and "@firstTitle" are placeholders that albumRules swaps for the identifier and title
// of the first listed album. The error column is the exact tail of stderr, newline included.
void CliTest::albumRules_data() {
    QTest::addColumn<QString>("albums");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown identifier") << "NO-SUCH-ALBUM" << 2
                                        << "orvane: --protect-albums: no album has the identifier or title "
                                           "\"NO-SUCH-ALBUM\" (\"orvane albums\" lists them)\n";
    // A single unknown entry refuses the whole list, and the message names that entry, not the
    // valid one.
    QTest::newRow("one good, one bad") << "@first,Nowhere" << 2
                                       << "orvane: --protect-albums: no album has the identifier or title "
                                          "\"Nowhere\" (\"orvane albums\" lists them)\n";
    QTest::newRow("identifier") << "@first" << 0 << QString();
    QTest::newRow("title") << "@firstTitle" << 0 << QString();
}

void CliTest::albumRules() {
    QFETCH(QString, albums);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    // The album list comes from the same library through the albums command, so the placeholders
    // always match a real album.
    const QJsonArray list = cli.json({"albums", "--library", library, "--json"})["albums"].toArray();
    QVERIFY(!list.isEmpty());
    // The order matters because "@first" is a prefix of "@firstTitle". Replacing "@first" first
    // would turn "@firstTitle" into the identifier followed by "Title", which names no album.
    albums.replace("@firstTitle", list.first()["title"].toString());
    albums.replace("@first", list.first()["id"].toString());

    const QStringList rules{"--cutoff", "2100-01-01", "--keep-favourites", "no", "--protect-albums", albums};
    const Run result = cli.run(QStringList{"scan", "--library", library, "--json"} + rules);
    QCOMPARE(result.exitCode, exitCode);
    // A refusal must end with the expected message and carry the "orvane: " prefix only once, so
    // the error is reported a single time.
    if (exitCode != 0) {
        QVERIFY2(result.err.endsWith(error), qPrintable(result.err));
        QCOMPARE(result.err.count("orvane: "), 1);
        return;
    }
    const QJsonObject stats = QJsonDocument::fromJson(result.out.toUtf8()).object()["stats"].toObject();
    QVERIFY(stats["inAlbum"].toInteger() > 0); // the album's members are kept
}

// Each row gives an expected prefix of stdout. The export row also passes "--to x", so asking for
// help wins over starting an export, and "-h" is tested as the short form.
void CliTest::commandHelp_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::newRow("scan") << QStringList{"scan", "--help"} << "usage: orvane scan [--library PATH]";
    QTest::newRow("export") << QStringList{"export", "--to", "x", "-h"} << "usage: orvane export ";
    QTest::newRow("delete") << QStringList{"delete", "--help"} << "usage: orvane delete ";
    QTest::newRow("history") << QStringList{"history", "--help"} << "usage: orvane history ";
    QTest::newRow("google") << QStringList{"google", "--help"} << "usage: orvane google ";
    QTest::newRow("account") << QStringList{"account", "--help"} << "usage: orvane account ";
    QTest::newRow("albums") << QStringList{"albums", "--help"} << "usage: orvane albums ";
    QTest::newRow("sample-library") << QStringList{"sample-library", "--help"}
                                    << "usage: orvane sample-library ";
    QTest::newRow("version") << QStringList{"--version"} << "orvane 0.";
}

// Help and the version go to stdout with exit 0, and stderr stays empty.
void CliTest::commandHelp() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    Cli cli;
    const Run result = cli.run(arguments);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.startsWith(usage), qPrintable(result.out));
    QCOMPARE(result.err, QString());
}

void CliTest::nonUtf8DestinationIsRefused() {
    Cli cli;
    // QProcess passes text; a shell passes the raw bytes, as a user's terminal would.
    QProcess shell;
    shell.setProcessEnvironment(cli.env);
    shell.setWorkingDirectory(cli.dir.path());
    // exec replaces the shell, so the exit code seen is orvane's own. printf's \377 is the byte
    // 0xFF, which never occurs in UTF-8, and the command substitution passes it through unchanged.
    shell.start(
        "/bin/sh",
        {"-c",
         QStringLiteral("exec '%1/orvane' export --to \"$(printf 'Arch\\377ive')\"").arg(ORVANE_BIN_DIR)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 2);
    // The whole stderr text is compared, so the message must be exactly this one line.
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()),
             "orvane: --to: the path is not valid UTF-8; choose a folder whose name is\n");
    // No folder whose name starts with "Arch" may appear in the working folder: the refusal comes
    // before anything is made.
    QCOMPARE(QDir(cli.dir.path()).entryList({"Arch*"}), QStringList());
}

void CliTest::googleNotConfigured() {
    Cli cli;
    // The configuration folder is a fresh temporary one, so no preference is set either, and
    // removing the variable leaves the client identifier unset.
    cli.env.remove("ORVANE_GOOGLE_CLIENT_ID");
    const Run result = cli.run({"google", "connect"});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains("orvane: Google Photos is not configured: set the preference "
                                 "ov.googleClientID or the environment variable ORVANE_GOOGLE_CLIENT_ID"),
             qPrintable(result.err));
}

// google connect and disconnect as a user runs them, against the fake Google: the launcher is
// given the sign-in's one-time local address only (its arguments are public), the waiting
// line says how long it waits, Ctrl-C ends the wait with 130, the keyring notice goes to
// standard error, and a refused revocation is said in one line.
void CliTest::googleFromTheCommandLine() {
    FakeGoogleServer google;
    // Every revocation is answered with 400 and invalid_token, so disconnect always meets a
    // refusal from the fake server.
    google.revokeAnswer = [](const RecordedRequest &) {
        return FakeResponse{400, R"({"error":"invalid_token"})"};
    };
    Cli cli;
    // All four endpoints are pointed at the fake server's base address.
    for (const char *name : {"ORVANE_GOOGLE_AUTH_URL", "ORVANE_GOOGLE_TOKEN_URL", "ORVANE_GOOGLE_REVOKE_URL",
                             "ORVANE_GOOGLE_PHOTOS_API_URL"})
        cli.env.insert(name, google.http.baseUrl().toString());
    cli.env.insert("ORVANE_GOOGLE_CLIENT_ID", "test-client.apps.googleusercontent.com");
    // With an X display named and Wayland removed, the command runs as it would on an X desktop;
    // the test expects the launcher below to be called exactly once.
    cli.env.insert("DISPLAY", ":99");
    cli.env.remove("WAYLAND_DISPLAY");
    cli.env.remove("DBUS_SESSION_BUS_ADDRESS"); // no keyring: tokens go to a private file, said once
    // The desktop's launcher records what it is given and, when asked, is the browser too.
    const QString launched = cli.dir.filePath("launched");
    QVERIFY(QDir().mkpath(cli.dir.filePath("bin")));
    QFile launcher(cli.dir.filePath("bin/xdg-open"));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    // The script appends each argument on its own line to the file named by $LAUNCHED. When BROWSE
    // is non-empty it fetches its first argument with curl, following redirects, and so acts as
    // the browser; otherwise it exits 0.
    launcher.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$LAUNCHED\"\n"
                   "[ -n \"$BROWSE\" ] && exec curl -s -L -o /dev/null \"$1\"\nexit 0\n");
    launcher.close();
    QVERIFY(launcher.setPermissions(launcher.permissions() | QFileDevice::ExeOwner));
    // bin is put first in PATH, so this xdg-open is found before any real one.
    cli.env.insert("PATH", cli.dir.filePath("bin") + ":" + cli.env.value("PATH"));
    cli.env.insert("LAUNCHED", launched);
    // The fake Google answers on this thread: the event loop runs while a command does.
    const auto runServed = [&cli](const QStringList &arguments, QProcess &process) {
        cli.start(process, arguments);
        return QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 60000);
    };

    QProcess waiting;
    // BROWSE is not set yet, so the launcher only records the address and the command keeps
    // waiting for a sign-in.
    cli.start(waiting, {"google", "connect"});
    QByteArray out;
    // QTRY_VERIFY re-evaluates the expression, so out grows with each read until "Ctrl-C" shows up
    // or 30 seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT((out += waiting.readAllStandardOutput()).contains("Ctrl-C"), 30000);
    QVERIFY2(out.contains("Waiting for Google for up to 5 minute(s) (Ctrl-C to cancel)…"), out.constData());
    const QStringList arguments =
        QString::fromUtf8(readFile(launched)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(arguments.size(), 1);
    // A loopback address with any port and a token of letters, digits, '_' and '-'.
    QVERIFY2(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+/oauth/start/[A-Za-z0-9_-]+$"))
                 .match(arguments.first())
                 .hasMatch(),
             qPrintable(arguments.first()));
    QVERIFY(out.contains(arguments.first().toUtf8())); // printed too, for a browser elsewhere
    ::kill(pid_t(waiting.processId()), SIGINT);
    QTRY_VERIFY(waiting.state() == QProcess::NotRunning);
    QCOMPARE(waiting.exitCode(), 130);
    out += waiting.readAllStandardOutput();
    const QByteArray err = waiting.readAllStandardError();
    QVERIFY2(err.contains("orvane: connection cancelled\n"), err.constData());
    // The keyring notice belongs on stderr alone; the next line checks that stdout never mentions
    // it.
    QVERIFY2(err.contains("No keyring service available"), err.constData());
    QVERIFY(!out.contains("keyring"));

    // Connected for real, then disconnected with the revocation refused at Google.
    cli.env.insert("BROWSE", "1");
    QProcess connecting;
    QVERIFY(runServed({"google", "connect"}, connecting));
    QCOMPARE(connecting.exitCode(), 0);
    QVERIFY(connecting.readAllStandardOutput().endsWith("Connected to Google Photos\n"));
    QProcess disconnecting;
    QVERIFY(runServed({"google", "disconnect"}, disconnecting));
    QCOMPARE(disconnecting.exitCode(), 0);
    QCOMPARE(disconnecting.readAllStandardOutput(), QByteArray("Disconnected from Google Photos\n"));
    const QString err2 = QString::fromUtf8(disconnecting.readAllStandardError());
    // Keyring notices are dropped, and exactly one line must remain: the revocation message.
    QStringList said = err2.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    said.removeIf([](const QString &line) { return line.contains(QLatin1String("No keyring service")); });
    QCOMPARE(said.size(), 1);
    QVERIFY2(
        said.first().startsWith(QLatin1String("orvane: Orvane's access could not be revoked at Google (")) &&
            said.first().endsWith(
                QLatin1String("; it can be removed in the Google account's security settings")),
        qPrintable(err2));
    // Exactly one revocation request reached the fake server.
    QCOMPARE(google.http.requestsTo(QStringLiteral("/revoke")).size(), 1);
}

void CliTest::secondRunIsRefused() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const QString dest = cli.dir.filePath("Archive");
    // This test process stands in for a run that is still going.
    QVERIFY(QDir().mkpath(cli.dataFolder()));
    // run.lock in the data folder is the lock the commands take. tryLock(0) takes it without
    // waiting, so this test holds it for the loop.
    QLockFile held(cli.dataFolder() + "/run.lock");
    QVERIFY(held.tryLock(0));
    // The refusal names who holds the lock, here "process <this test's pid> on " followed by the
    // host.
    const QString holder = QStringLiteral("process %1 on ").arg(QCoreApplication::applicationPid());
    // An export to a folder, an export to Google and a delete are each refused, and each one
    // writes nothing to stdout.
    for (const QStringList &command : {QStringList{"export", "--library", library, "--to", dest},
                                       QStringList{"export", "--library", library, "--google"},
                                       QStringList{"delete", "--library", library, "--yes"}}) {
        const Run refused = cli.run(command + everything);
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err.count('\n'), 1);
        QVERIFY2(refused.err.startsWith("orvane: another run is using " + cli.dataFolder()),
                 qPrintable(refused.err));
        QVERIFY2(refused.err.contains(holder), qPrintable(refused.err));
        QCOMPARE(refused.out, QString());
    }
    QVERIFY(!QFileInfo::exists(dest));
    // Once the lock is released the same export succeeds, and run.lock must be gone when it ends.
    held.unlock();
    QCOMPARE(cli.run(QStringList{"export", "--library", library, "--to", dest} + everything).exitCode, 0);
    QVERIFY(!QFileInfo::exists(cli.dataFolder() + "/run.lock")); // let go at the end
}

void CliTest::staleLockIsTakenOver() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    // A run that was killed: its lock names a process that is gone.
    QProcess gone;
    // A finished process gives a process id that no longer runs; when processId() reports 0, the
    // fixed number is used instead.
    gone.start("/bin/true");
    QVERIFY(gone.waitForFinished());
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    QVERIFY(QDir().mkpath(cli.dataFolder()));
    QFile lock(cli.dataFolder() + "/run.lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Lines laid out as QLockFile writes them: process id, application name and host name. The
    // lock therefore looks like one left by a killed run on this machine.
    lock.write(QByteArray::number(deadPid) + "\norvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // Exit 0 shows the stale lock was taken over instead of refusing the run.
    const Run result = cli.run(
        QStringList{"export", "--library", library, "--to", cli.dir.filePath("Archive")} + everything);
    QCOMPARE(result.exitCode, 0);
}

void CliTest::accountRequestUsesTls() {
    HttpsTestServer server;
    QVERIFY2(server.isListening(), qPrintable(server.errorString()));
    int tokenRequests = 0;
    // Counts POST requests to the token path and answers with access and refresh tokens and a
    // user.
    server.http().route("/auth/v1/token", QHttpServerRequest::Method::Post, [&tokenRequests] {
        ++tokenRequests;
        const QJsonObject user{{"id", "user-1"}, {"email", "ada@example.com"}};
        return QHttpServerResponse(
            QJsonObject{{"access_token", "access"}, {"refresh_token", "refresh"}, {"user", user}});
    });
    Cli cli;
    // The HTTPS server's base address, with SSL_CERT_FILE naming its certificate authority so the
    // command accepts the server's certificate.
    cli.env.insert("ORVANE_SUPABASE_URL", server.url(QString()).toString());
    cli.env.insert("ORVANE_SUPABASE_ANON_KEY", "anon-key");
    cli.env.insert("SSL_CERT_FILE", server.caFile());
    QFile password(cli.dir.filePath("password"));
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("correct horse\n");
    password.close();
    // The password file becomes the command's standard input in place of the null device.
    cli.input = password.fileName();
    QProcess process;
    cli.start(process, {"account", "signin", "--email", "ada@example.com"});
    // The server answers on this thread: wait with the event loop running.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 60000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // A successful TLS sign-in must also leave no "No TLS backend" complaint on stderr.
    QVERIFY2(!err.contains("No TLS backend"), qPrintable(err));
    QCOMPARE(tokenRequests, 1);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(out.contains("Signed in as ada@example.com"), qPrintable(out + err));

    // A connection that fails still leaves nothing for the network manager to complain
    // about at exit (it used to go after Qt's plugins and find no TLS backend).
    QTcpServer closed;
    // Port 0 asks the system for a free port. Closing the server right away leaves nothing
    // listening there, so the connection fails.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    cli.env.insert("ORVANE_SUPABASE_URL", QStringLiteral("https://127.0.0.1:%1").arg(port));
    cli.env.remove("SSL_CERT_FILE"); // read early, it would set Qt's TLS up before the manager
    const Run refused = cli.run({"account", "signin", "--email", "ada@example.com"});
    // The failure ends in exit 1, and again without the TLS complaint on stderr.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(!refused.err.contains("No TLS backend"), qPrintable(refused.err));
}

void CliTest::progressLineOnlyOnTerminal() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const QStringList arguments =
        QStringList{"export", "--library", library, "--to", cli.dir.filePath("A")} + everything;
    // Redirected: the log only, no control characters.
    const Run redirected = cli.run(arguments);
    QCOMPARE(redirected.exitCode, 0);
    QCOMPARE(redirected.err, QString());
    QVERIFY(!redirected.out.contains('\r'));

    // On a terminal (script gives the command one) the line is drawn and wiped at the end.
    QProcess script;
    script.setProcessEnvironment(cli.env);
    QStringList command{QStringLiteral(ORVANE_BIN_DIR) + "/orvane", "scan", "--library", library};
    command += everything;
    // Each word is single-quoted, so a path with spaces stays one argument in the shell command
    // that script runs.
    for (QString &word : command)
        word = "'" + word + "'";
    // script runs the command on a pseudo-terminal. -q is quiet, -e returns the command's exit
    // code, -c gives the command, and /dev/null discards the typescript.
    script.start("script", {"-qec", command.join(' '), "/dev/null"});
    QVERIFY(script.waitForFinished(60000));
    const QByteArray screen = script.readAllStandardOutput();
    QCOMPARE(script.exitCode(), 0);
    // A carriage return followed by the erase-to-end-of-line escape, then "Scanning": the progress
    // line is drawn in place.
    QVERIFY2(screen.contains("\r\033[KScanning"), screen.constData());
    QVERIFY(screen.contains("Library statistics"));
    // Wiped before the statistics were printed.
    QVERIFY(screen.lastIndexOf("\r\033[K") < screen.indexOf("Library statistics"));
}

void CliTest::albums() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const QJsonArray albums = cli.json({"albums", "--library", library, "--json"})["albums"].toArray();
    // The sample has at least two albums, so the order check below compares something.
    QVERIFY(albums.size() >= 2);
    QStringList titles;
    for (const QJsonValue &album : albums)
        titles.append(album["title"].toString());
    // Titles must come in ascending QString order, which compares UTF-16 code units.
    QVERIFY(std::is_sorted(titles.begin(), titles.end()));
}

// Paths as a person types them, relative to the current folder, mean the same library and
// folder to every part of a run and to the next run.
void CliTest::relativePaths() {
    Cli cli;
    LibraryFixtures::writeSample(cli.dir.path());
    // A relative path, resolved against the working folder that start sets to the temporary
    // folder.
    const QStringList library{"--library", "Sample.photoslibrary"};
    const QJsonObject exported =
        cli.json(QStringList{"export", "--to", "Archive", "--json"} + library + everything);
    QVERIFY(exported["exported"].toInteger() > 0);
    QCOMPARE(exported["errors"].toInteger(), 0);
    QVERIFY(!filesBelow(cli.dir.filePath("Archive")).isEmpty());

    // The delete also uses the relative path. The scan that follows names the library by its
    // absolute path and must find nothing left, so both paths reached the same library.
    QVERIFY(cli.run(QStringList{"delete", "--yes"} + library + everything).exitCode == 0);
    const QJsonObject after = cli.json(
        QStringList{"scan", "--json", "--library", cli.dir.filePath("Sample.photoslibrary")} + everything);
    QCOMPARE(after["eligible"].toArray().size(), 0);
}

void CliTest::exportDeleteHistory() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const QString dest = cli.dir.filePath("Archive");
    const QJsonObject exported =
        cli.json(QStringList{"export", "--library", library, "--to", dest, "--json"} + everything);
    QVERIFY(exported["exported"].toInteger() > 0);
    QCOMPARE(exported["errors"].toInteger(), 0);
    // The history records the destination by its folder name, "Archive".
    QCOMPARE(exported["history"].toObject()["destination"].toString(), "Archive");

    const Run refusedDelete = cli.run(QStringList{"delete", "--library", library} + everything);
    QCOMPARE(refusedDelete.exitCode, 1); // no terminal to say yes

    // Every batch fails while the list of deleted assets cannot be written.
    const QString deletedList = cli.dir.filePath("data/Orvane/deleted");
    QVERIFY(QFile(deletedList).open(QIODevice::WriteOnly));
    const Run failed = cli.run(QStringList{"delete", "--library", library, "--yes"} + everything);
    QCOMPARE(failed.exitCode, 1);
    QVERIFY(failed.out.contains("Error deleting batch: "));
    // The delete reports zero deletions and ends in 1 while the file is there; it is removed
    // before the next delete.
    QVERIFY(failed.out.contains("✓ Deleted 0 items"));
    QVERIFY(QFile::remove(deletedList));

    const Run deleted = cli.run(QStringList{"delete", "--library", library, "--yes"} + everything);
    QCOMPARE(deleted.exitCode, 0);
    QVERIFY(deleted.out.contains(QRegularExpression("✓ Deleted \\d+ items")));
    const QJsonObject after = cli.json(QStringList{"scan", "--library", library, "--json"} + everything);
    QCOMPARE(after["eligible"].toArray().size(), 0);

    // history needs no library; after the export and the successful delete it holds a single
    // entry, whose deleted count is above zero.
    const QJsonArray history = cli.json({"history", "--json"})["history"].toArray();
    QCOMPARE(history.size(), 1);
    QVERIFY(history.first()["deleted"].toInteger() > 0);
}

void CliTest::killedCommandLosesNothing() {
    Cli cli;
    SampleLibraryOptions options;
    // 40 assets of 4 MiB each, 4 * 1024 * 1024 = 4194304 bytes, so the export lasts long enough to
    // be killed after its first file.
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
    // Fewer than 40 files shows the export was stopped partway.
    QVERIFY(filesBelow(dest).size() < 40);

    QCOMPARE(cli.run(exportArguments).exitCode, 0);
    const QStringList files = filesBelow(dest);
    const QJsonObject scan = cli.json(QStringList{"scan", "--library", library, "--json"} + everything);
    // The export records are keyed by asset identifier; each eligible entry's part before the
    // first '/' must be among the keys.
    QFile recordsFile(cli.dir.filePath("data/Orvane/ssd-exports.json"));
    QVERIFY(recordsFile.open(QIODevice::ReadOnly));
    const QJsonObject records = QJsonDocument::fromJson(recordsFile.readAll()).object();
    for (const QJsonValue &id : scan["eligible"].toArray()) {
        const QString uuid = id.toString().section('/', 0, 0);
        QVERIFY2(records.contains(uuid), qPrintable(uuid));
    }
    // A name with " (1)" would be a second copy written beside a file left by the killed run.
    for (const QString &file : files)
        QVERIFY2(!file.contains(" (1)"), qPrintable(file));
    // One file per asset, plus the RAWs of pairs and the renderings of edits.
    QCOMPARE(files.size(), scan["local"].toArray().size() + scan["cloud"].toArray().size() +
                               files.filter(QRegularExpression("\\.(CR2|cr2|DNG|dng)$")).size() +
                               files.filter(QRegularExpression("_edited\\.")).size());
}

// A library named but missing is refused, even with the default one in its place.
void CliTest::namedLibraryIsNeverReplaced() {
    Cli cli;
    // HOME points into the temporary folder, so home/Pictures/Photos Library.photoslibrary is the
    // library found by default.
    QDir().mkpath(cli.dir.filePath("home/Pictures"));
    const QString home = LibraryFixtures::writeSample(cli.dir.filePath("home/Pictures"));
    const QString defaultLibrary = cli.dir.filePath("home/Pictures/Photos Library.photoslibrary");
    QVERIFY(QDir().rename(home, defaultLibrary));
    const QString dest = cli.dir.filePath("Archive");
    // Export first, so that deleting from the default library would have had something to remove.
    QCOMPARE(cli.run(QStringList{"export", "--to", dest} + everything).exitCode, 0);
    const qsizetype before =
        cli.json(QStringList{"scan", "--json"} + everything)["eligible"].toArray().size();
    QVERIFY(before > 0);

    // Runs once with the option and once with the environment variable. The variable is removed
    // after each run, so later scans use the default library again.
    for (const QString &named : {QStringLiteral("--library"), QStringLiteral("ORVANE_PHOTOS_LIBRARY")}) {
        QStringList arguments = QStringList{"delete", "--yes"} + everything;
        const QString missing = cli.dir.filePath("Moved.photoslibrary");
        if (named.startsWith("--"))
            arguments << named << missing;
        else
            cli.env.insert(named, missing);
        const Run refused = cli.run(arguments);
        cli.env.remove(named);
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err, "orvane: no Photos library at " + missing + "\n");
    }
    // The eligible count is unchanged, so neither refused delete touched the default library.
    QCOMPARE(cli.json(QStringList{"scan", "--json"} + everything)["eligible"].toArray().size(), before);
    // The library that is opened is named first.
    QVERIFY(
        cli.run(QStringList{"scan"} + everything).out.startsWith("Photos library: " + defaultLibrary + "\n"));
}

void CliTest::destinationInsideTheLibraryIsRefused_data() {
    // Appended to the library's path; the empty row names the library folder itself.
    QTest::addColumn<QString>("to"); // below the library
    QTest::newRow("the library") << "";
    QTest::newRow("inside it") << "/Archive";
    QTest::newRow("in its originals") << "/originals/Archive";
}

void CliTest::destinationInsideTheLibraryIsRefused() {
    QFETCH(QString, to);
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const Run refused =
        cli.run(QStringList{"export", "--library", library, "--to", library + to} + everything);
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.err.count('\n'), 1);
    QVERIFY(refused.err.contains("lies inside the Photos library"));
    // For a folder below the library, the refusal must come before that folder is made.
    if (!to.isEmpty())
        QVERIFY(!QFileInfo::exists(library + to));
}

// Exit 0 only when everything asked for was done.
void CliTest::failuresEndInExitOne() {
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    const QString dest = cli.dir.filePath("Archive");

    // The export tool fails before it exports anything.
    const QString failing = cli.dir.filePath("failing-osxphotos");
    QFile script(failing);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // A script that writes an error line to stderr and exits 1, in place of the export tool.
    script.write("#!/bin/sh\necho 'Something went wrong and osxphotos encountered an error:' >&2\nexit 1\n");
    script.close();
    // Owner read, write and execute only.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    cli.env.insert("ORVANE_OSXPHOTOS", failing);
    const QJsonObject failed =
        cli.json(QStringList{"export", "--library", library, "--to", dest, "--json"} + everything);
    // The JSON reports at least one error, assets not archived, and errors recorded in the history
    // too.
    QVERIFY(failed["errors"].toInteger() >= 1);
    QVERIFY(failed["notArchived"].toInteger() > 0);
    QVERIFY(failed["history"].toObject()["errors"].toInteger() >= 1);
    // The same failure without --json ends in exit 1 and says not everything was archived.
    const Run again = cli.run(QStringList{"export", "--library", library, "--to", dest} + everything);
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("not everything was archived"), qPrintable(again.err));

    // Nothing was archived, so nothing is deleted, and the status says so.
    const Run nothing = cli.run(QStringList{"delete", "--library", library, "--yes"} + everything);
    QCOMPARE(nothing.exitCode, 1);
    QVERIFY(nothing.out.contains("✗ No verified files found — deletion cancelled."));

    // No --yes and none of the usual rules: an unknown --check value alone is refused with 2.
    const Run badCheck = cli.run(QStringList{"delete", "--library", library, "--check", "quick"});
    QCOMPARE(badCheck.exitCode, 2);
    QCOMPARE(badCheck.err, "orvane: --check must be content or size, not \"quick\"\n");
}

// The export engine's installation hangs in uv; Ctrl-C or SIGTERM ends the command at once
// with exit 130, and even SIGKILL leaves nothing of it running. The next start goes on.
void CliTest::installationEndsWithTheCommand_data() {
    // Signals are stored as int, since Qt Test columns take the signal number directly.
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

void CliTest::installationEndsWithTheCommand() {
    QFETCH(int, signal);
    // Folder in the source tree holding install.sh, which the HTTPS server below serves, and the
    // fake uv.
    const QString fakeUv = QStringLiteral(ORVANE_SOURCE_DIR "/tests/support/fake-uv");
    HttpsTestServer server;
    QVERIFY2(server.isListening(), qPrintable(server.errorString()));
    QFile installer(fakeUv + "/install.sh");
    QVERIFY(installer.open(QIODevice::ReadOnly));
    const QByteArray script = installer.readAll();
    // Serves the installer's bytes over HTTPS with a shell-script content type.
    server.http().route("/uv/install.sh", [script] { return QHttpServerResponse("text/x-sh", script); });
    Cli cli;
    const QString library = LibraryFixtures::writeSample(cli.dir.path());
    // Without ORVANE_OSXPHOTOS the command installs the export engine, and the installer URL below
    // points at the test server.
    cli.env.remove("ORVANE_OSXPHOTOS");
    cli.env.insert("SSL_CERT_FILE", server.caFile());
    cli.env.insert("ORVANE_UV_INSTALLER_URL", server.url("/uv/install.sh").toString());
    cli.env.insert("FAKE_UV_SOURCE", fakeUv + "/uv");
    // Read by the fake uv; while FAKE_UV_HANG is set the installation hangs, and the variable is
    // removed before the second start.
    cli.env.insert("FAKE_UV_HANG", "pip");
    const QStringList exportArguments =
        QStringList{"export", "--library", library, "--to", cli.dir.filePath("Archive")} + everything;
    QProcess process;
    cli.start(process, exportArguments);
    const QString childPid = cli.dataFolder() + "/uv-child.pid";
    // The server answers on this thread: wait with the event loop running.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(childPid).size() > 0, 60000);
    QFile pidFile(childPid);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    // toInt() gives 0 for text that is not a number, which the next check rejects.
    const pid_t hanging = pid_t(pidFile.readAll().trimmed().toInt());
    QVERIFY(hanging > 0);

    ::kill(pid_t(process.processId()), signal); // the command alone, as a terminal's Ctrl-C would
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 20000);
    // SIGKILL cannot be caught, so exit status and code are checked only for the signals the
    // command can handle.
    if (signal != SIGKILL) {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
    }
    // What uv started is gone too (or a zombie about to be reaped by whoever adopted it).
    QTRY_VERIFY(processGone(hanging));

    // The next start takes the data folder over and finishes the installation.
    cli.env.remove("FAKE_UV_HANG");
    QProcess again;
    cli.start(again, exportArguments);
    QTRY_VERIFY_WITH_TIMEOUT(again.state() == QProcess::NotRunning, 60000);
    const QString err = QString::fromUtf8(again.readAllStandardError());
    // No "another run" on stderr means the killed run's lock was taken over, and stdout must
    // report the engine ready.
    QVERIFY2(!err.contains("another run"), qPrintable(err));
    QVERIFY2(QString::fromUtf8(again.readAllStandardOutput()).contains("✓ Export engine ready"),
             qPrintable(err));
}

// verify reads the archive back: 0 when every copy holds its bytes, 1 while one does not, 2
// for a bad argument. Reading needs no library; --repair writes the damaged copy again.
void CliTest::verifyFindsAndRepairsDamage() {
    Cli cli;
    // The library arguments are kept apart, because some verify runs below deliberately omit them.
    const QStringList library{"--library", LibraryFixtures::writeSample(cli.dir.path())};
    const QString dest = cli.dir.filePath("Archive");
    QCOMPARE(cli.run(QStringList{"export", "--to", dest} + library + everything).exitCode, 0);
    // An unknown option ends in 2 before anything is read.
    QCOMPARE(cli.run({"verify", "--bogus"}).exitCode, 2);
    QCOMPARE(cli.run(QStringList{"verify"} + library).exitCode, 0); // where the last export went

    // The first file in sorted order. Flipping the lowest bit of its first byte, for example 0x4A
    // to 0x4B, keeps the size, so only the content shows the change.
    const QString damaged = filesBelow(dest).first();
    QByteArray bytes = readFile(dest + "/" + damaged);
    bytes[0] = char(bytes.at(0) ^ 0x01);
    writeFile(dest + "/" + damaged, bytes);
    // Reading back needs only the destination, not the library.
    const Run found = cli.run({"verify", "--to", dest});
    QCOMPARE(found.exitCode, 1);
    QVERIFY2(found.out.contains("✗ Changed: " + damaged), qPrintable(found.out + found.err));
    // The repair is given the library and must end in 0, and a plain verify afterwards finds every
    // copy intact.
    const Run repaired = cli.run(QStringList{"verify", "--repair", "--to", dest} + library);
    QVERIFY2(repaired.exitCode == 0, qPrintable(repaired.out + repaired.err));
    QCOMPARE(cli.run({"verify", "--to", dest}).exitCode, 0);
}

ORVANE_TEST_MAIN(CliTest)
#include "CliTest.moc"
