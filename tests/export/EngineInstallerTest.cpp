#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/HttpsTestServer.h"
#include "support/TestEnvironment.h"

#include "export/EngineLocations.h"
#include "platform/AppPaths.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString fakeUvDir = QStringLiteral(ORVANE_SOURCE_DIR "/tests/support/fake-uv");

bool writeExecutable(const QString &path, const QByteArray &contents) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QStringList uvCalls() {
    return QString::fromUtf8(readFile(EngineLocations::engineDirectory() + QStringLiteral("/uv-calls.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Runs the real installation against a local HTTPS server and a fake uv. The data folder's
// path holds a quote, spaces, "$" and backquotes, so any unquoted use in a shell shows.
class EngineInstallerTest : public QObject {
    Q_OBJECT

private:
    HttpsTestServer m_server;
    QTemporaryDir m_home;
    QByteArray m_script;
    int m_downloads = 0;

    OrvaneViewModel &install(EngineFixture &fixture);

private Q_SLOTS:
    void initTestCase();
    void init();
    void installsFromNothing();
    void readyEngineIsLeftAlone_data();
    void readyEngineIsLeftAlone();
    void existingUvIsReused();
    void partialInstallationIsCompleted();
    void failingStep_data();
    void failingStep();
    void unmakeableEngineFolderFailsWithoutLogLine();
    void overlappingCallsInstallOnce();
};

OrvaneViewModel &EngineInstallerTest::install(EngineFixture &fixture) {
    OrvaneViewModel &engine = fixture.makeEngine();
    QCoro::waitFor(engine.installEngineIfNeeded());
    return engine;
}

void EngineInstallerTest::initTestCase() {
    QVERIFY2(m_server.isListening(), qPrintable(m_server.errorString()));
    m_server.http().route(QStringLiteral("/uv/install.sh"), [this](const QHttpServerRequest &) {
        ++m_downloads;
        return QHttpServerResponse(QByteArrayLiteral("text/x-sh"), m_script);
    });
    qputenv("XDG_DATA_HOME",
            QFile::encodeName(m_home.filePath(QStringLiteral("it's a \"data\" $HOME `folder`"))));
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(m_server.caFile()));
    qputenv("FAKE_UV_SOURCE", QFile::encodeName(fakeUvDir + QStringLiteral("/uv")));
    for (const char *proxy : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(proxy);
}

void EngineInstallerTest::init() {
    QDir(AppPaths::dataDirectory()).removeRecursively();
    QFile::remove(AppPaths::dataDirectory());
    m_script = readFile(fakeUvDir + QStringLiteral("/install.sh"));
    m_downloads = 0;
    qputenv("ORVANE_UV_INSTALLER_URL", m_server.url(QStringLiteral("/uv/install.sh")).toEncoded());
    for (const char *name :
         {"ORVANE_UV_INSTALLER_SHA256", "ORVANE_OSXPHOTOS", "FAKE_UV_FAIL", "FAKE_UV_SKIP_OSXPHOTOS"})
        qunsetenv(name);
}

void EngineInstallerTest::installsFromNothing() {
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
    for (const LogLine &line : engine.logLines())
        QCOMPARE(line.colour, LogColour::Secondary);
    QCOMPARE(m_downloads, 1);
    QCOMPARE(uvCalls(), (QStringList{QStringLiteral("venv ") + EngineLocations::virtualEnvironment(),
                                     QStringLiteral("pip install osxphotos==0.67.10 --python ") +
                                         EngineLocations::environmentPython()}));
    QVERIFY(QFileInfo(EngineLocations::osxphotosExecutable()).isExecutable());
}

void EngineInstallerTest::readyEngineIsLeftAlone_data() {
    QTest::addColumn<bool>("chosenByUser");
    QTest::newRow("installed before") << false;
    QTest::newRow("osxphotos chosen by setting") << true;
}

void EngineInstallerTest::readyEngineIsLeftAlone() {
    QFETCH(bool, chosenByUser);
    const QString chosen = m_home.filePath(QStringLiteral("my osxphotos"));
    if (chosenByUser) {
        QVERIFY(writeExecutable(chosen, "#!/bin/sh\n"));
        qputenv("ORVANE_OSXPHOTOS", QFile::encodeName(chosen));
    } else {
        QVERIFY(QDir().mkpath(EngineLocations::virtualEnvironment() + QStringLiteral("/bin")));
        QVERIFY(writeExecutable(EngineLocations::installedOsxphotos(), "#!/bin/sh\n"));
    }
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    QVERIFY(engine.logLines().isEmpty());
    QCOMPARE(m_downloads, 0);
    QCOMPARE(EngineLocations::osxphotosExecutable(),
             chosenByUser ? chosen : EngineLocations::installedOsxphotos());
}

void EngineInstallerTest::existingUvIsReused() {
    QVERIFY(QDir().mkpath(EngineLocations::engineDirectory()));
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

// A pip step that failed leaves uv and the environment: the next call reuses both.
void EngineInstallerTest::partialInstallationIsCompleted() {
    qputenv("FAKE_UV_FAIL", "pip");
    EngineFixture failing;
    QCOMPARE(install(failing).engineStatus().kind, EngineStatus::Failed);
    qunsetenv("FAKE_UV_FAIL");
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    QCOMPARE(m_downloads, 1);
    const QString pip =
        QStringLiteral("pip install osxphotos==0.67.10 --python ") + EngineLocations::environmentPython();
    QCOMPARE(uvCalls(),
             (QStringList{QStringLiteral("venv ") + EngineLocations::virtualEnvironment(), pip, pip}));
}

// Each failing step ends the installation: the status and the last (red) log line say
// which step, followed by what the step printed, newlines and all.
void EngineInstallerTest::failingStep_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("checksum");
    QTest::addColumn<QByteArray>("fakeUv");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("logLine");
    const QString uvFailed = QStringLiteral("Failed to install uv: ");
    const QString uvLog = QStringLiteral("✗ uv install failed: ");
    const QString curl404 = QStringLiteral("curl: \\(22\\) .*404\\s*");
    QTest::newRow("installer missing") << "/uv/missing.sh" << QByteArray() << QByteArray() << QByteArray()
                                       << uvFailed + curl404 << uvLog + curl404;
    const QString refused = QStringLiteral("curl: \\(1\\) .*http.*\\s*");
    QTest::newRow("plain http refused")
        << "http" << QByteArray() << QByteArray() << QByteArray() << uvFailed + refused << uvLog + refused;
    const QString mismatch = QStringLiteral(
        "the installer's SHA-256 checksum did not match \\(expected 0{64}, got [0-9a-f]{64}\\)");
    QTest::newRow("checksum mismatch") << "" << QByteArray() << QByteArray(64, '0') << QByteArray()
                                       << uvFailed + mismatch << uvLog + mismatch;
    QTest::newRow("installer script fails") << "" << QByteArray("echo 'disk full' >&2; exit 1\n")
                                            << QByteArray() << QByteArray() << uvFailed + "disk full\n"
                                            << uvLog + "disk full\n";
    QTest::newRow("venv fails, error stream only") << "" << QByteArray() << QByteArray() << QByteArray("venv")
                                                   << QStringLiteral("Failed to create venv: venv broke\n")
                                                   << QStringLiteral("✗ venv create failed: venv broke\n");
    QTest::newRow("pip fails, both streams")
        << "" << QByteArray() << QByteArray() << QByteArray("pip")
        << QStringLiteral("Failed to install osxphotos: Resolving osxphotos\n\nNo solution found\n")
        << QStringLiteral("✗ osxphotos install failed: Resolving osxphotos\n\nNo solution found\n");
    QTest::newRow("osxphotos missing after install")
        << "" << QByteArray() << QByteArray() << QByteArray("skip")
        << QStringLiteral("osxphotos not found after install")
        << QStringLiteral("✗ osxphotos not found after install");
}

void EngineInstallerTest::failingStep() {
    QFETCH(QString, address);
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, checksum);
    QFETCH(QByteArray, fakeUv);
    QFETCH(QString, status);
    QFETCH(QString, logLine);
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
    if (fakeUv == "skip")
        qputenv("FAKE_UV_SKIP_OSXPHOTOS", "1");
    else if (!fakeUv.isEmpty())
        qputenv("FAKE_UV_FAIL", fakeUv);

    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Failed);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(status))
                 .match(engine.engineStatus().message)
                 .hasMatch(),
             qPrintable(engine.engineStatus().message));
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
    QVERIFY(writeExecutable(AppPaths::dataDirectory(), "not a folder"));
    EngineFixture fixture;
    OrvaneViewModel &engine = install(fixture);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Failed);
    QVERIFY(
        engine.engineStatus().message.startsWith(QLatin1String("Could not create app support directory: ")));
    QCOMPARE(fixture.logTexts(), QStringList{QStringLiteral("Installing export engine…")});
    QCOMPARE(m_downloads, 0);
}

void EngineInstallerTest::overlappingCallsInstallOnce() {
    EngineFixture fixture;
    OrvaneViewModel &engine = fixture.makeEngine();
    QCoro::Task<> first = engine.installEngineIfNeeded();
    QCoro::Task<> second = engine.installEngineIfNeeded();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    QCOMPARE(engine.engineStatus().kind, EngineStatus::Ready);
    QCOMPARE(m_downloads, 1);
    QCOMPARE(fixture.logTexts().count(QStringLiteral("Installing export engine…")), 1);
    QCOMPARE(uvCalls().size(), 2);
}

ORVANE_TEST_MAIN(EngineInstallerTest)
#include "EngineInstallerTest.moc"
