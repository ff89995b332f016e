/*
 * Tests SecretStore over a file, and over a keyring when ORVANE_TEST_KEYRING is "1", by writing,
 * removing and flushing secrets and then reading them back through a fresh store on the same path.
 * Changes are queued: reads see them at once, and flush() waits until they are stored. The file
 * tests check the stored file's mode and how a damaged file is moved aside. The fallback tests
 * check that one fellBackToFile notice is sent when no keyring service is reached, or when the
 * keyring gets no time to answer. The keyring test checks that a copy left in the file moves into
 * the keyring.
 */
#include "support/TestEnvironment.h"

#include "platform/SecretFile.h"
#include "platform/SecretStore.h"

#include "support/AwaitTask.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Decides which tests run: the keyring tests skip unless the variable is exactly "1", and the
// fallback test skips when it is.
bool keyringMode() {
    return qEnvironmentVariable("ORVANE_TEST_KEYRING") == QLatin1String("1");
}

// Blocks until the store's asynchronous read finishes; std::nullopt means the key is absent or
// unreadable.
std::optional<QString> readBack(SecretStore &store, const QString &key) {
    return awaitTask(store.read(key));
}

// The file's permission bits as the system has them.
int unixMode(const QString &path) {
    // Masking with 0777 drops the file-type bits, so a private file compares equal to 0600; a
    // failed stat (say, no file) gives -1, which never matches.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Anchored at the start, so the notice may carry any detail after this phrase; shared by every
// test here.
const QRegularExpression fallbackNotice(QStringLiteral("^No keyring service available"));

} // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fileStoreKeepsChangesInOrderAndPrivate();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void withoutKeyringServiceFallsBackToFileOnce();
    void keyringHoldsSecretsOutsideTheFile();
    void keyringThatDoesNotAnswerCountsAsNone();
};

void SecretStoreTest::initTestCase() {
    // Without the keyring wrapper, make sure no session bus of the machine is reached.
    if (!keyringMode())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus");
}

// The folders in the path do not exist yet, so storing must create them.
void SecretStoreTest::fileStoreKeepsChangesInOrderAndPrivate() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new/folder/secrets.json"));
    SecretStore store({.fallbackPath = path, .backend = SecretStore::Backend::FileOnly});
    // Trace: a=1, b=2, b removed, a=3; the stored result is {a: 3} with no b.
    store.write(QStringLiteral("a"), QStringLiteral("1"));
    store.write(QStringLiteral("b"), QStringLiteral("2"));
    store.remove(QStringLiteral("b"));
    store.write(QStringLiteral("a"), QStringLiteral("3"));
    // Readers see the changes before they are stored.
    QCOMPARE(readBack(store, QStringLiteral("a")), QStringLiteral("3"));
    QCOMPARE(readBack(store, QStringLiteral("b")), std::nullopt);
    // Nothing is known to be on disk before this wait.
    QCoro::waitFor(store.flush());

    QCOMPARE(unixMode(path), 0600);
    // A second store on the same path sees only what the first flushed to the file.
    SecretStore reopened({.fallbackPath = path, .backend = SecretStore::Backend::FileOnly});
    QCOMPARE(readBack(reopened, QStringLiteral("a")), QStringLiteral("3"));
    QCOMPARE(readBack(reopened, QStringLiteral("b")), std::nullopt);
}

// A damaged file may hold the only copy of a refresh token: it is moved aside, never
// written over.
void SecretStoreTest::unreadableFileIsKeptAside_data() {
    // The bytes of each row are written to the file verbatim.
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("cut off") << QByteArray("{\"refresh\":\"1/0g");
    QTest::newRow("not an object") << QByteArray(R"(["refresh"])");
    // An empty file counts as unreadable too, not as an empty set of secrets.
    QTest::newRow("empty") << QByteArray();
}

void SecretStoreTest::unreadableFileIsKeptAside() {
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(text);
    damaged.close();

    SecretStore store({.fallbackPath = path, .backend = SecretStore::Backend::FileOnly});
    // Unreadable content reads as if the key were absent.
    QCOMPARE(readBack(store, QStringLiteral("refresh")), std::nullopt);
    store.remove(QStringLiteral("refresh"));
    QCoro::waitFor(store.flush());
    // load() still fails, so the damaged bytes are still in place after a removal and a flush.
    QVERIFY(!SecretFile::load(path)); // a removal leaves it alone

    // Must be set before the write that logs the warning; the test fails if no matching warning
    // arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Could not read .*; it is kept as ")));
    store.write(QStringLiteral("token"), QStringLiteral("secret"));
    QCoro::waitFor(store.flush());
    // The new file holds only the new key; nothing from the damaged content is carried over.
    QCOMPARE(SecretFile::read(path),
             (QHash<QString, QString>{{QStringLiteral("token"), QStringLiteral("secret")}}));
    // Exactly one kept copy, named with the "secrets.json.unreadable-" prefix and some suffix.
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("secrets.json.unreadable-*")});
    QCOMPARE(kept.size(), 1);
    QFile keptFile(dir.filePath(kept.first()));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    // The kept copy matches the damaged input byte for byte.
    QCOMPARE(keptFile.readAll(), text);
}

void SecretStoreTest::withoutKeyringServiceFallsBackToFileOnce() {
    // With a keyring service running, the store would never fall back.
    if (keyringMode())
        QSKIP("a keyring service runs here");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    // No backend is named, so the store picks one itself; with the bus address pointed at a
    // missing path, it ends up on the file.
    SecretStore store({.fallbackPath = path});
    // The spy is attached before the first write, so the notice cannot be missed.
    QSignalSpy notices(&store, &SecretStore::fellBackToFile);
    store.write(QStringLiteral("token"), QStringLiteral("secret"));
    store.write(QStringLiteral("other"), QStringLiteral("value"));
    QCoro::waitFor(store.flush());
    QVERIFY(store.usingFallbackFile());
    // Two writes give one notice, not one per write.
    QCOMPARE(notices.size(), 1);
    QVERIFY(fallbackNotice.match(store.fallbackNotice()).hasMatch());
    QCOMPARE(SecretFile::read(path).value(QStringLiteral("token")), QStringLiteral("secret"));
    QCOMPARE(unixMode(path), 0600);

    // A new store on the same path falls back again, reads the file and carries its own notice.
    SecretStore nextRun({.fallbackPath = path});
    QCOMPARE(readBack(nextRun, QStringLiteral("token")), QStringLiteral("secret"));
    QVERIFY(fallbackNotice.match(nextRun.fallbackNotice()).hasMatch());
}

void SecretStoreTest::keyringHoldsSecretsOutsideTheFile() {
    if (!keyringMode())
        QSKIP("needs the keyring wrapper (run-with-keyring.sh)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    // A copy kept in the file while no keyring ran must not outlive the move into the keyring.
    QVERIFY(SecretFile::write(path, {{QStringLiteral("token"), QStringLiteral("old")}}).ok());
    SecretStore store({.service = QStringLiteral("OrvaneTest"), .fallbackPath = path});
    // Before the keyring holds the token, the store answers from the file.
    QCOMPARE(readBack(store, QStringLiteral("token")), QStringLiteral("old"));
    store.write(QStringLiteral("token"), QStringLiteral("secret"));
    QCoro::waitFor(store.flush());
    QVERIFY(!store.usingFallbackFile());
    // Once the token is in the keyring, it is gone from the file.
    QVERIFY(!SecretFile::read(path).contains(QStringLiteral("token")));

    // This store can only get the token from the keyring, since the file no longer has it.
    SecretStore nextRun({.service = QStringLiteral("OrvaneTest"), .fallbackPath = path});
    QCOMPARE(readBack(nextRun, QStringLiteral("token")), QStringLiteral("secret"));
    nextRun.remove(QStringLiteral("token"));
    QCoro::waitFor(nextRun.flush());
    // A third store shows that the removal reached the keyring and not just the queue.
    SecretStore afterRemoval({.service = QStringLiteral("OrvaneTest"), .fallbackPath = path});
    QCOMPARE(readBack(afterRemoval, QStringLiteral("token")), std::nullopt);
}

void SecretStoreTest::keyringThatDoesNotAnswerCountsAsNone() {
    if (!keyringMode())
        QSKIP("needs the keyring wrapper (run-with-keyring.sh)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    // A timeout of 0 ms gives the running keyring no time to answer, so the store treats it as
    // absent and uses the file.
    SecretStore store({.service = QStringLiteral("OrvaneTest"), .fallbackPath = path, .keyringTimeout = 0ms});
    store.write(QStringLiteral("token"), QStringLiteral("secret"));
    QCoro::waitFor(store.flush());
    QVERIFY(store.usingFallbackFile());
    QVERIFY(fallbackNotice.match(store.fallbackNotice()).hasMatch());
    QCOMPARE(SecretFile::read(path).value(QStringLiteral("token")), QStringLiteral("secret"));
}

ORVANE_TEST_MAIN(SecretStoreTest)
#include "SecretStoreTest.moc"
