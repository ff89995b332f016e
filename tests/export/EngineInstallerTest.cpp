/*
 * Tests the installer that prepares the export engine: it fetches a uv installer script from a
 * local HTTPS server, runs it, then has the installed uv create a virtual environment and
 * pip-install the pinned osxphotos. initTestCase sets up the server's routes once, points
 * XDG_DATA_HOME and SSL_CERT_FILE at test locations, and clears proxy variables. Before each test,
 * init empties the data folder and resets the served script and every steering variable. Most
 * tests then call install(), which builds an engine from an EngineFixture and blocks until
 * installEngineIfNeeded ends. They check the status, log texts and colours, the download count and
 * the uv call log.
 */
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/HttpsTestServer.h"
#include "support/Processes.h"
#include "support/TestEnvironment.h"

#include "export/EngineLocations.h"
#include "export/UvInstaller.h"
#include "platform/AppPaths.h"
#include "platform/TlsTrust.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// Holds the fake uv and the fake install.sh that init serves; the path is fixed at build time from
// the source tree.
const QString fakeUvDir = QStringLiteral(ORVANE_SOURCE_DIR "/tests/support/fake-uv");

// Returns false if the file cannot be opened or its permissions cannot be set, which is why
// callers wrap it in QVERIFY; an existing file is truncated.
bool writeExecutable(const QString &path, const QByteArray &contents) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    file.close();
    // OR-ing into the current permissions keeps the read/write bits the file was created with and
    // adds only the owner's execute bit.
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// An osxphotos that answers "--version" as `version` does.
QByteArray osxphotosAnswering(const QByteArray &version) {
    // With "0.67.10" this prints exactly the answer the installer expects of the pinned version;
    // other versions make a tool that runs but answers wrongly.
    return "#!/bin/sh\necho 'osxphotos, version " + version + "'\n";
}

// Takes connections and never says a word, not even TLS's first.
class SilentServer : public QTcpServer {
public:
    // Port 0 lets the system pick a free port, which serverPort() then reports for url().
    SilentServer() {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several connections, so all pending ones are drained.
            // Keeping each socket in held keeps it open, and lets tests count connections with
            // held.size().
            while (QTcpSocket *socket = nextPendingConnection())
                held.append(socket);
        });
    }
    // The https scheme makes the client connect and then wait for a TLS handshake this server
    // never begins.
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/uv/install.sh").arg(serverPort()); }
    QList<QTcpSocket *> held;
};

// Each line of the call log is one uv call, such as "venv <environment path>". SkipEmptyParts
// keeps a trailing newline from adding an empty entry.
QStringList uvCalls() {
    return QString::fromUtf8(readFile(EngineLocations::engineDirectory() + QStringLiteral("/uv-calls.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Runs the real installation against a local HTTPS server, trusted through SSL_CERT_FILE as
// every request is, and a fake uv. The data folder's path holds a quote, spaces, "$" and
// backquotes, so any unquoted use in a shell shows.
class EngineInstallerTest : public QObject {
    Q_OBJECT

private:
    // Shared by every test; its CA file is what SSL_CERT_FILE names, so requests to it are
    // trusted.
    HttpsTestServer m_server;
    // Becomes XDG_DATA_HOME, so everything installed lands in a temporary tree.
    QTemporaryDir m_home;
    // Body served at /uv/install.sh. The route reads it at request time, so a test may replace it
    // any time before installing.
    QByteArray m_script;
    // Counts requests for /uv/install.sh; init zeroes it so each test sees only its own downloads.
    int m_downloads = 0;

    // Shared setup step: makes the engine and waits for one full installation attempt.
    OrvaneViewModel &install(EngineFixture &fixture);

private Q_SLOTS:
    void initTestCase();
    void init();
    void installsFromNothing();
    void readyEngineIsLeftAlone_data();
    void readyEngineIsLeftAlone();
    void brokenEngineIsInstalledAgain_data();
    void brokenEngineIsInstalledAgain();
    void existingUvIsReused();
    void brokenUvIsDownloadedAgain();
    void uncheckedInstallerIsSaidOnce();
    void installerScriptTrustsWhatOrvaneTrusts();
    void downloadGivesUpWithoutProgress();
    void stopEndsTheStepAtOnce_data();
    void stopEndsTheStepAtOnce();
    void partialInstallationIsCompleted();
    void failingStep_data();
    void failingStep();
    void unmakeableEngineFolderFailsWithoutLogLine();
    void overlappingCallsInstallOnce();
};

OrvaneViewModel &EngineInstallerTest::install(EngineFixture &fixture) {
    OrvaneViewModel &engine = fixture.makeEngine();
    // waitFor runs an event loop until the task ends, so network and process events the install
    // waits on still get handled.
    QCoro::waitFor(engine.installEngineIfNeeded());
    return engine;
}

void EngineInstallerTest::initTestCase() {
    // Every test depends on the server, so a failure here stops the run and prints why it could
    // not listen.
    QVERIFY2(m_server.isListening(), qPrintable(m_server.errorString()));
    m_server.http().route(QStringLiteral("/uv/install.sh"), [this](const QHttpServerRequest &) {
        ++m_downloads;
        return QHttpServerResponse(QByteArrayLiteral("text/x-sh"), m_script);
    });
    // Serves the fake uv's bytes, for the curl-based script in
    // installerScriptTrustsWhatOrvaneTrusts.
    m_server.http().route(QStringLiteral("/uv/uv-binary"), [](const QHttpServerRequest &) {
        return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"),
                                   readFile(fakeUvDir + QStringLiteral("/uv")));
    });
    // Answers 302 Found with a Location that is the same install.sh path but over plain http, so
    // following it would drop TLS; the "redirect to plain http" row uses it.
    m_server.http().route(QStringLiteral("/uv/to-http.sh"), [this](const QHttpServerRequest &) {
        QUrl plain = m_server.url(QStringLiteral("/uv/install.sh"));
        plain.setScheme(QStringLiteral("http"));
        QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
        response.setHeader("Location", plain.toEncoded());
        return response;
    });
    // Set before any engine is made, so the data directory derived from it falls inside m_home.
    qputenv("XDG_DATA_HOME",
            QFile::encodeName(m_home.filePath(QStringLiteral("it's a \"data\" $HOME `folder`"))));
    // The variable must be set before trustCertificatesFromEnvironment reads it; its returning
    // true is a precondition for every HTTPS request below.
    qputenv("SSL_CERT_FILE", QFile::encodeName(m_server.caFile()));
    QVERIFY(trustCertificatesFromEnvironment());
    qputenv("FAKE_UV_SOURCE", QFile::encodeName(fakeUvDir + QStringLiteral("/uv")));
    for (const char *proxy : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(proxy);
}

void EngineInstallerTest::init() {
    // The data path may be a folder or, after unmakeableEngineFolderFailsWithoutLogLine, a plain
    // file; removeRecursively leaves a file alone, hence the QFile::remove after it.
    QDir(AppPaths::dataDirectory()).removeRecursively();
    QFile::remove(AppPaths::dataDirectory());
    m_script = readFile(fakeUvDir + QStringLiteral("/install.sh"));
    m_downloads = 0;
    // Tests overwrite the installer URL and set the variables below, so all are restored here to
    // keep one test's settings from reaching the next.
    qputenv("ORVANE_UV_INSTALLER_URL", m_server.url(QStringLiteral("/uv/install.sh")).toEncoded());
    for (const char *name :
         {"ORVANE_UV_INSTALLER_SHA256", "ORVANE_OSXPHOTOS", "ORVANE_UV_STEP_TIMEOUT", "FAKE_UV_FAIL",
          "FAKE_UV_SKIP_OSXPHOTOS", "FAKE_UV_HANG", "FAKE_UV_OSXPHOTOS_VERSION"})
        qunsetenv(name);
}

void EngineInstallerTest::installsFromNothing() {
    // Given in upper case; since the installation succeeds, the checksum is accepted in either
    // case.
    const QByteArray checksum =
        QCryptographicHash::hash(m_script, QCryptographicHash::Sha256).toHex().toUpper();
    qputenv("ORVANE_UV_INSTALLER_SHA256", checksum);
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);

    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    QCOMPARE(fixture.logTexts(),
             (QStringList{QStringLiteral("Installing export engine…"), QStringLiteral("Downloading uv…"),
                          QStringLiteral("✓ uv installed"),
                          QStringLiteral("Installing osxphotos (this may take a minute)…"),
                          QStringLiteral("✓ Export engine ready")}));
    // With a matching checksum nothing warns, so every line stays Secondary, not Orange.
    for (const LogLine &line : engine.logLines())
        QCOMPARE(line.colour, LogColour::Secondary);
    QCOMPARE(m_downloads, 1);
    // Exactly two uv calls, in order: the environment is created, then the pinned osxphotos is
    // installed into it through its own Python.
    QCOMPARE(uvCalls(), (QStringList{QStringLiteral("venv ") + EngineLocations::virtualEnvironment(),
                                     QStringLiteral("pip install osxphotos==0.67.10 --python ") +
                                         EngineLocations::environmentPython()}));
    QVERIFY(QFileInfo(EngineLocations::osxphotosExecutable()).isExecutable());
    QCOMPARE(engine.engineInstallerNote(), QString()); // checked by its checksum
}

void EngineInstallerTest::readyEngineIsLeftAlone_data() {
    // Two ways an engine is already ready: a prior installation in the virtual environment, or a
    // path given in ORVANE_OSXPHOTOS.
    QTest::addColumn<bool>("chosenByUser");
    QTest::newRow("installed before") << false;
    QTest::newRow("osxphotos chosen by setting") << true;
}

void EngineInstallerTest::readyEngineIsLeftAlone() {
    QFETCH(bool, chosenByUser);
    const QString chosen = m_home.filePath(QStringLiteral("my osxphotos"));
    if (chosenByUser) {
        // This script answers nothing to "--version", yet the engine is still Ready, so a chosen
        // osxphotos is not rejected for its answer.
        QVERIFY(writeExecutable(chosen, "#!/bin/sh\n"));
        qputenv("ORVANE_OSXPHOTOS", QFile::encodeName(chosen));
    } else {
        QVERIFY(QDir().mkpath(EngineLocations::virtualEnvironment() + QStringLiteral("/bin")));
        // Answers as the pinned version, which is what lets an installed one count as ready.
        QVERIFY(writeExecutable(EngineLocations::installedOsxphotos(), osxphotosAnswering("0.67.10")));
    }
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    // Not even the opening "Installing export engine…" line appears when nothing needs doing.
    QVERIFY(engine.logLines().isEmpty());
    QCOMPARE(m_downloads, 0);
    // The chosen path wins over the installed one when ORVANE_OSXPHOTOS is set.
    QCOMPARE(EngineLocations::osxphotosExecutable(),
             chosenByUser ? chosen : EngineLocations::installedOsxphotos());
}

// An installed osxphotos counts only once it answers as the pinned version; anything
// else is installed again, in a fresh environment.
void EngineInstallerTest::brokenEngineIsInstalledAgain_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("answer");
    // The answer column is a regex fragment for the parenthesised reason in the warning. "not
    // executable" matches the shell's permission error, and "crashes" escapes its parentheses.
    QTest::newRow("empty") << QByteArray() << true << "it printed nothing";
    QTest::newRow("not executable") << osxphotosAnswering("0.67.10") << false << ".*[Pp]ermission denied.*";
    QTest::newRow("another version") << osxphotosAnswering("0.60.0") << true << "osxphotos, version 0.60.0";
    QTest::newRow("crashes") << QByteArray(
                                    "#!/bin/sh\necho 'Traceback (most recent call last):' >&2\nexit 1\n")
                             << true << "Traceback \\(most recent call last\\):";
}

void EngineInstallerTest::brokenEngineIsInstalledAgain() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, executable);
    QFETCH(QString, answer);
    QVERIFY(QDir().mkpath(EngineLocations::virtualEnvironment() + QStringLiteral("/bin")));
    // A placeholder Python makes the environment look present; uvCalls later shows venv is run
    // anyway.
    QVERIFY(writeExecutable(EngineLocations::environmentPython(), "#!/bin/sh\n"));
    if (executable) {
        QVERIFY(writeExecutable(EngineLocations::installedOsxphotos(), contents));
    } else {
        // Written without the execute bit; the QFile closes at the end of this block, before the
        // install reads it.
        QFile file(EngineLocations::installedOsxphotos());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    const QStringList log = fixture.logTexts();
    QCOMPARE(log.value(0), QStringLiteral("Installing export engine…"));
    // A regex: literal parentheses are escaped, and %1 takes the row's answer, itself a regex.
    const QString said = QStringLiteral("⚠ The installed osxphotos does not work \\(it did not answer "
                                        "\"osxphotos, version 0.67.10\" \\(%1\\)\\); installing it again.")
                             .arg(answer);
    // log.value(1) yields an empty string if the log is short, so a missing line fails the match
    // instead of crashing.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(said)).match(log.value(1)).hasMatch(),
             qPrintable(log.value(1)));
    QCOMPARE(log.constLast(), QStringLiteral("✓ Export engine ready"));
    // The environment was made afresh, and the tool now answers.
    QCOMPARE(uvCalls().value(0), QStringLiteral("venv ") + EngineLocations::virtualEnvironment());
    QVERIFY(readFile(EngineLocations::installedOsxphotos()).contains("osxphotos, version 0.67.10"));

    // Seen working, it is not asked again in this process, and nothing more is logged.
    EngineFixture again;
    // A second engine in the same process finds the tool ready without logging anything.
    QCOMPARE(install(again).engineStatus().kind, EngineStatus::Ready);
    QVERIFY(again.logTexts().isEmpty());
}

void EngineInstallerTest::existingUvIsReused() {
    QVERIFY(QDir().mkpath(EngineLocations::engineDirectory()));
    // A working uv copied into place answers as uv, so the download and both uv log lines are
    // skipped.
    QVERIFY(writeExecutable(EngineLocations::uvExecutable(), readFile(fakeUvDir + QStringLiteral("/uv"))));
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    QCOMPARE(fixture.logTexts(),
             (QStringList{QStringLiteral("Installing export engine…"),
                          QStringLiteral("Installing osxphotos (this may take a minute)…"),
                          QStringLiteral("✓ Export engine ready")}));
    QCOMPARE(m_downloads, 0);
}

// A uv left by an earlier run that does not answer as uv is replaced, not trusted.
void EngineInstallerTest::brokenUvIsDownloadedAgain() {
    QVERIFY(QDir().mkpath(EngineLocations::engineDirectory()));
    // An empty executable prints nothing, which the installer reports in its warning.
    QVERIFY(writeExecutable(EngineLocations::uvExecutable(), QByteArray()));
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    QCOMPARE(m_downloads, 1);
    QVERIFY2(
        fixture.logTexts().contains(QStringLiteral("⚠ The uv left by an earlier installation does not work "
                                                   "(it printed nothing); downloading it again.")),
        qPrintable(fixture.logTexts().join(QLatin1Char('\n'))));
    // The broken uv was replaced by the downloaded fake one byte for byte.
    QCOMPARE(readFile(EngineLocations::uvExecutable()), readFile(fakeUvDir + QStringLiteral("/uv")));
}

// Without a checksum to check it against, the installer runs on the strength of its https
// address alone, and that is said: once in the log, and in the engine's note.
void EngineInstallerTest::uncheckedInstallerIsSaidOnce() {
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    // No ORVANE_UV_INSTALLER_SHA256 is set here, since init clears it, so the installer is
    // unchecked.
    const QString note = QStringLiteral("The uv installer from %1 is trusted by its HTTPS address alone: no "
                                        "checksum (ov.uvInstallerSHA256) is set to check it.")
                             .arg(m_server.url(QStringLiteral("/uv/install.sh")).toString());
    QCOMPARE(engine.engineInstallerNote(), note);
    // Filtering on the phrase shows the note is logged exactly once, with the ⚠ prefix.
    QCOMPARE(fixture.logTexts().filter(QStringLiteral("trusted by its HTTPS address")),
             QStringList{QStringLiteral("⚠ ") + note});
    // Uses an index from logTexts on logLines, relying on both listing the same lines in the same
    // order.
    QCOMPARE(engine.logLines().at(fixture.logTexts().indexOf(QStringLiteral("⚠ ") + note)).colour,
             LogColour::Orange);
}

// The real installer script downloads uv with curl, which reads only its own certificates:
// it is given those Orvane trusts (the system's and SSL_CERT_FILE's), as uv's steps are.
void EngineInstallerTest::installerScriptTrustsWhatOrvaneTrusts() {
    // curl fetches from the test server, so this succeeds only if curl is handed a bundle that
    // includes the test CA.
    m_script = "curl --silent --show-error --fail --output \"$UV_INSTALL_DIR/uv\" \"$FAKE_UV_URL\"\n"
               "chmod +x \"$UV_INSTALL_DIR/uv\"\n";
    qputenv("FAKE_UV_URL", m_server.url(QStringLiteral("/uv/uv-binary")).toEncoded());
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    // On failure the status message is printed, showing why the script's download failed.
    QVERIFY2(engine.engineStatus().kind == EngineStatus::Ready, qPrintable(engine.engineStatus().message));
    QCOMPARE(readFile(EngineLocations::uvExecutable()), readFile(fakeUvDir + QStringLiteral("/uv")));
    const QByteArray bundle =
        readFile(EngineLocations::engineDirectory() + QStringLiteral("/trusted-certificates.pem"));
    QVERIFY(bundle.contains(readFile(m_server.caFile()).trimmed()));
    // The bundle holds the test CA and at least one certificate besides it.
    QVERIFY(bundle.count("BEGIN CERTIFICATE") > 1); // the system's too
}

// A server that takes the connection and never answers is given up on, like any request.
void EngineInstallerTest::downloadGivesUpWithoutProgress() {
    SilentServer silent;
    qputenv("ORVANE_UV_INSTALLER_URL", silent.url().toUtf8());
    // Calls installUv directly, without an engine, so the download limit can be set to one second.
    UvInstallation how;
    how.downloadTimeout = 1s;
    const Status installed = QCoro::waitFor(installUv(how));
    QCOMPARE(installed.error().message, QStringLiteral("No answer within 1 seconds (%1)").arg(silent.url()));
    // Exactly one connection was made: the request was not retried after giving up.
    QCOMPARE(silent.held.size(), 1);
}

// A stop ends the step under way at once, with everything it started, whatever the
// step's own limit.
void EngineInstallerTest::stopEndsTheStepAtOnce_data() {
    // An empty hang stalls the download on a silent server; "install" makes the script hang; any
    // other value is put in FAKE_UV_HANG naming the uv call to hang in.
    QTest::addColumn<QByteArray>("hang");
    QTest::newRow("download") << QByteArray();
    QTest::newRow("installer script") << QByteArray("install");
    QTest::newRow("uv venv") << QByteArray("venv");
    QTest::newRow("uv pip") << QByteArray("pip");
}

void EngineInstallerTest::stopEndsTheStepAtOnce() {
    QFETCH(QByteArray, hang);
    SilentServer silent;
    // The step under way writes its child's pid here; waiting until the file is non-empty ensures
    // the stop arrives mid-step.
    const QString childPid = EngineLocations::engineDirectory() + QStringLiteral("/uv-child.pid");
    if (hang.isEmpty()) {
        qputenv("ORVANE_UV_INSTALLER_URL", silent.url().toUtf8());
    } else if (hang == "install") {
        // Starts a long sleep in the background, records its pid, and waits on it, so the script
        // lasts until stopped.
        m_script = "sleep 300 &\necho $! > \"$UV_INSTALL_DIR/uv-child.pid\"\nwait\n";
    } else {
        qputenv("FAKE_UV_HANG", hang);
    }
    EngineFixture fixture;
    OrvaneViewModel &engine = fixture.makeEngine();
    // Started but not awaited, so cancel() can come while the step runs.
    QCoro::Task<> installing = engine.installEngineIfNeeded();
    if (hang.isEmpty())
        QTRY_COMPARE(silent.held.size(), 1);
    else
        QTRY_VERIFY(QFileInfo(childPid).size() > 0);
    // Stop, then wait for the task to end before checking what it left.
    engine.cancel();
    QCoro::waitFor(installing);

    QCOMPARE(engine.engineStatus(), EngineStatus::failed(QStringLiteral("Installation stopped")));
    QCOMPARE(fixture.logTexts().constLast(), QStringLiteral("Export engine installation stopped."));
    QCOMPARE(engine.logLines().constLast().colour, LogColour::Orange);
    // The silent-download row starts no child, so only the other rows check that the recorded
    // child process was ended too.
    if (!hang.isEmpty()) {
        const qint64 child = readFile(childPid).trimmed().toLongLong();
        QVERIFY(child > 0);
        QTRY_VERIFY(processGone(child));
    }
}

// A pip step that failed leaves uv and the environment: the next call reuses both.
void EngineInstallerTest::partialInstallationIsCompleted() {
    // The first run fails at the pip step after uv and the environment are in place.
    qputenv("FAKE_UV_FAIL", "pip");
    EngineFixture failing;
    QCOMPARE(install(failing).engineStatus().kind, EngineStatus::Failed);
    qunsetenv("FAKE_UV_FAIL");
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    // One download across both runs, and venv once but pip twice: the second run reused uv and the
    // environment.
    QCOMPARE(m_downloads, 1);
    const QString pip =
        QStringLiteral("pip install osxphotos==0.67.10 --python ") + EngineLocations::environmentPython();
    QCOMPARE(uvCalls(),
             (QStringList{QStringLiteral("venv ") + EngineLocations::virtualEnvironment(), pip, pip}));
}

// Each failing step ends the installation: the status and the last (red) log line say
// which step, followed by what the step printed, newlines and all.
void EngineInstallerTest::failingStep_data() {
    // address: empty keeps init's URL, "http" turns it into plain http, anything else is a path on
    // the test server. An empty script or checksum keeps the default, and environment entries are
    // NAME=value pairs.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("checksum");
    QTest::addColumn<QByteArrayList>("environment");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("logLine");
    const QString uvFailed = QStringLiteral("Failed to install uv: ");
    const QString uvLog = QStringLiteral("✗ uv install failed: ");
    // Matches the server at any port, since the port is chosen at run time.
    const QString server = QStringLiteral("https://127\\.0\\.0\\.1:\\d+");
    const QString notFound = server + QStringLiteral("/uv/missing\\.sh answered HTTP 404");
    QTest::newRow("installer missing") << "/uv/missing.sh" << QByteArray() << QByteArray() << QByteArrayList()
                                       << uvFailed + notFound << uvLog + notFound;
    const QString plain = QStringLiteral(
        "the installer's address must be an https address: http://127\\.0\\.0\\.1:\\d+/uv/install\\.sh");
    QTest::newRow("plain http refused")
        << "http" << QByteArray() << QByteArray() << QByteArrayList() << uvFailed + plain << uvLog + plain;
    const QString insecure =
        QStringLiteral(".*[Ii]nsecure redirect.* \\(") + server + QStringLiteral("/uv/to-http\\.sh\\)");
    QTest::newRow("redirect to plain http") << "/uv/to-http.sh" << QByteArray() << QByteArray()
                                            << QByteArrayList() << uvFailed + insecure << uvLog + insecure;
    const QString tooLarge = QStringLiteral("The answer was larger than 512 KiB \\(") + server +
                             QStringLiteral("/uv/install\\.sh\\)");
    // A 100 MiB body, far past the 512 KiB limit the message names.
    QTest::newRow("far larger than an installer")
        << "" << QByteArray("#!/bin/sh\n") + QByteArray(100 * 1024 * 1024, '#') << QByteArray()
        << QByteArrayList() << uvFailed + tooLarge << uvLog + tooLarge;
    // Sixty-four zeros cannot match this script's hash; the message shows the actual one in
    // lowercase hex.
    const QString mismatch = QStringLiteral(
        "the installer's SHA-256 checksum did not match \\(expected 0{64}, got [0-9a-f]{64}\\)");
    QTest::newRow("checksum mismatch") << "" << QByteArray() << QByteArray(64, '0') << QByteArrayList()
                                       << uvFailed + mismatch << uvLog + mismatch;
    // What the script wrote to its error stream is carried verbatim into status and log, trailing
    // newline included.
    QTest::newRow("installer script fails") << "" << QByteArray("echo 'disk full' >&2; exit 1\n")
                                            << QByteArray() << QByteArrayList() << uvFailed + "disk full\n"
                                            << uvLog + "disk full\n";
    const QString deadUv = QStringLiteral("the uv it installed does not work \\(it printed nothing\\)");
    // The script installs a uv that prints nothing, so the check after installing fails.
    QTest::newRow("installed uv does not work")
        << ""
        << QByteArray("printf '#!/bin/sh\\n' > \"$UV_INSTALL_DIR/uv\"; chmod +x \"$UV_INSTALL_DIR/uv\"\n")
        << QByteArray() << QByteArrayList() << uvFailed + deadUv << uvLog + deadUv;
    QTest::newRow("venv fails, error stream only")
        << "" << QByteArray() << QByteArray() << QByteArrayList{"FAKE_UV_FAIL=venv"}
        << QStringLiteral("Failed to create venv: venv broke\n")
        << QStringLiteral("✗ venv create failed: venv broke\n");
    QTest::newRow("pip fails, both streams")
        << "" << QByteArray() << QByteArray() << QByteArrayList{"FAKE_UV_FAIL=pip"}
        << QStringLiteral("Failed to install osxphotos: Resolving osxphotos\n\nNo solution found\n")
        << QStringLiteral("✗ osxphotos install failed: Resolving osxphotos\n\nNo solution found\n");
    // The step limit is given in seconds; a pip call that hangs is given up on after one.
    QTest::newRow("pip runs past its limit")
        << "" << QByteArray() << QByteArray()
        << QByteArrayList{"FAKE_UV_HANG=pip", "ORVANE_UV_STEP_TIMEOUT=1"}
        << QStringLiteral("Failed to install osxphotos: Gave up after 1 seconds")
        << QStringLiteral("✗ osxphotos install failed: Gave up after 1 seconds");
    QTest::newRow("osxphotos missing after install")
        << "" << QByteArray() << QByteArray() << QByteArrayList{"FAKE_UV_SKIP_OSXPHOTOS=1"}
        << QStringLiteral("osxphotos not found after install")
        << QStringLiteral("✗ osxphotos not found after install");
    const QString otherVersion = QStringLiteral(
        "osxphotos does not work after install: it did not answer \"osxphotos, version 0\\.67\\.10\" "
        "\\(osxphotos, version 0\\.60\\.0\\)");
    QTest::newRow("another osxphotos after install")
        << "" << QByteArray() << QByteArray() << QByteArrayList{"FAKE_UV_OSXPHOTOS_VERSION=0.60.0"}
        << otherVersion << QStringLiteral("✗ ") + otherVersion;
}

void EngineInstallerTest::failingStep() {
    QFETCH(QString, address);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, checksum);
    QFETCH(QByteArrayList, environment);
    QFETCH(QString, status);
    QFETCH(QString, logLine);
    // Rewrites the scheme of the served install.sh URL, so the refusal happens before any request.
    if (address == QLatin1String("http")) {
        QUrl plain = m_server.url(QStringLiteral("/uv/install.sh"));
        plain.setScheme(QStringLiteral("http"));
        qputenv("ORVANE_UV_INSTALLER_URL", plain.toEncoded());
    } else if (!address.isEmpty()) {
        qputenv("ORVANE_UV_INSTALLER_URL", m_server.url(address).toEncoded());
    }
    if (!script.isEmpty())
        m_script = script;
    if (!checksum.isEmpty())
        qputenv("ORVANE_UV_INSTALLER_SHA256", checksum);
    // Each entry is split at its first '=', so a value may itself contain '='.
    for (const QByteArray &setting : environment) {
        const qsizetype equals = setting.indexOf('=');
        qputenv(setting.left(equals).constData(), setting.mid(equals + 1));
    }

    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Failed);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(status))
                 .match(engine.engineStatus().message)
                 .hasMatch(),
             qPrintable(engine.engineStatus().message));
    // constLast assumes at least one log line; every row's attempt logs its opening line first.
    const LogLine last = engine.logLines().constLast();
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(logLine)).match(last.text).hasMatch(),
             qPrintable(last.text));
    QCOMPARE(last.colour, LogColour::Red);
    // A script that failed its download or its check never ran.
    if (status.startsWith(QLatin1String("Failed to install uv")) && script.isEmpty())
        QVERIFY(!QFile::exists(EngineLocations::uvExecutable()));
}

void EngineInstallerTest::unmakeableEngineFolderFailsWithoutLogLine() {
    QVERIFY(QDir().mkpath(QFileInfo(AppPaths::dataDirectory()).path()));
    // A plain file takes the data directory's place, so the engine folder beneath it cannot be
    // made.
    QVERIFY(writeExecutable(AppPaths::dataDirectory(), "not a folder"));
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Failed);
    QVERIFY(
        engine.engineStatus().message.startsWith(QLatin1String("Could not create app support directory: ")));
    // Only the opening line is logged; the failure shows in the status alone.
    QCOMPARE(fixture.logTexts(), QStringList{QStringLiteral("Installing export engine…")});
    QCOMPARE(m_downloads, 0);
}

void EngineInstallerTest::overlappingCallsInstallOnce() {
    EngineFixture fixture;
    OrvaneViewModel &engine = fixture.makeEngine();
    // Both calls start before either finishes, so the second must join the first rather than
    // install again.
    QCoro::Task<> first = engine.installEngineIfNeeded();
    QCoro::Task<> second = engine.installEngineIfNeeded();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    QCOMPARE(m_downloads, 1);
    QCOMPARE(fixture.logTexts().count(QStringLiteral("Installing export engine…")), 1);
    // Two uv calls, venv and pip, prove one installation ran.
    QCOMPARE(uvCalls().size(), 2);
}

// Because the Q_OBJECT class is declared in this .cpp file, the generated .moc file is included
// right after.
ORVANE_TEST_MAIN(EngineInstallerTest)
#include "EngineInstallerTest.moc"
