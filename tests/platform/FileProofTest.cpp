/*
 * Checks the two facts that prove a copy: the SHA-256 digest that sha256OfFile computes block by
 * block, and whether a path lies inside a library folder, judged by liesWithin and
 * hasAncestorIdentity. Every test function shares the temporary folder m_dir, and write() puts its
 * test files there. digests and nesting are data-driven, so QtTest runs each once per row of their
 * _data function and QFETCH reads that row's columns. The nesting tests cover resolved paths
 * (links, "..", folders that don't exist yet) and disk identity, ending with a bind mount that
 * path text alone cannot see through.
 */
#include "support/TestEnvironment.h"

#include "platform/FileDigest.h"
#include "platform/PathNesting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// What a copy's proof rests on: the digest of its bytes, and where it really lies.
class FileProofTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &data);

private Q_SLOTS:
    void digests_data();
    void digests();
    void unreadableOrStoppedIsAnError();
    void nesting_data();
    void nesting();
    void nestingByIdentity();
    void nestingThroughABindMount();
};

// Writes data under name in m_dir and returns the full path. Opening WriteOnly replaces any
// earlier content, so each digests row, which always uses the name "file", hashes only its own
// bytes.
QString FileProofTest::write(const QString &name, const QByteArray &data) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}

void FileProofTest::digests_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("sha256");
    // Expected digests are lowercase hex text, the form compared with sha256OfFile's result.
    QTest::newRow("empty") << QByteArray()
                           << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    QTest::newRow("abc") << QByteArray("abc")
                         << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // Longer than one read, so the blocks must chain.
    const QByteArray blocks((3 << 20) + 7, 'a');
    // This row's expectation hashes the whole buffer in one call, so it matches only if the
    // blockwise digest chains correctly. With the 1 MiB block that unreadableOrStoppedIsAnError
    // shows, (3 << 20) + 7 bytes is three full blocks and a 7-byte tail.
    QTest::newRow("several blocks")
        << blocks
        << QString::fromLatin1(QCryptographicHash::hash(blocks, QCryptographicHash::Sha256).toHex());
}

void FileProofTest::digests() {
    QFETCH(QByteArray, data);
    QFETCH(QString, sha256);
    const Result<QString> digest = sha256OfFile(write(QStringLiteral("file"), data));
    QVERIFY(digest.ok());
    QCOMPARE(*digest, sha256);
}

void FileProofTest::unreadableOrStoppedIsAnError() {
    // A file that doesn't exist must give an error result, not a digest.
    QVERIFY(!sha256OfFile(m_dir.filePath(QStringLiteral("absent"))).ok());
    const QString path = write(QStringLiteral("big"), QByteArray(4 << 20, 'b'));
    qint64 read = 0;
    // The first callback answers whether to stop, and the second is told each block's byte count.
    // The stop answer turns true once anything has been counted, so only one block of the 4 MiB
    // file is read before the call gives up with an error.
    const Result<QString> stopped = sha256OfFile(path, {[&] { return read > 0; },
                                                        [&](qint64 n) {
                                                            read += n;
                                                        }});
    QVERIFY(!stopped.ok());
    QCOMPARE(read, qint64(1) << 20); // one block, then the stop
}

void FileProofTest::nesting_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("within");
    // Rows that must count as inside: a folder not created yet, a symbolic link to the library and
    // a ".." step. Rows that must not: a sibling whose name only begins with the library's name,
    // which a text prefix test would accept, and a plain neighbour.
    QTest::newRow("the library itself") << "Lib.photoslibrary" << true;
    QTest::newRow("nested") << "Lib.photoslibrary/originals/0" << true;
    QTest::newRow("not there yet") << "Lib.photoslibrary/Archive/2020" << true;
    QTest::newRow("through a link") << "link/Archive" << true;
    QTest::newRow("with dot-dot") << "Other/../Lib.photoslibrary/x" << true;
    QTest::newRow("a sibling sharing the prefix") << "Lib.photoslibrary2/Archive" << false;
    QTest::newRow("beside it") << "Archive" << false;
}

void FileProofTest::nesting() {
    QFETCH(QString, path);
    QFETCH(bool, within);
    // The folders and link are set up again for every row. mkpath accepts folders that already
    // exist, and on later rows QFile::link finds the link present and leaves it as it is.
    QDir(m_dir.path()).mkpath(QStringLiteral("Lib.photoslibrary/originals/0"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Lib.photoslibrary2"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Other"));
    QFile::link(m_dir.filePath(QStringLiteral("Lib.photoslibrary")), m_dir.filePath(QStringLiteral("link")));
    // Both arguments are full paths inside m_dir, and the row's relative path is joined on
    // unresolved.
    QCOMPARE(liesWithin(m_dir.filePath(path), m_dir.filePath(QStringLiteral("Lib.photoslibrary"))), within);
}

// The folders above a path are compared with the library by what they are on the disk.
void FileProofTest::nestingByIdentity() {
    const QString library = m_dir.filePath(QStringLiteral("Id.photoslibrary"));
    QVERIFY(QDir().mkpath(library + QStringLiteral("/originals")));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Id.photoslibrary2"))));
    // A library counts as within itself, and a path whose tail doesn't exist yet is judged by the
    // ancestors above it, up to the library.
    QVERIFY(hasAncestorIdentity(library, library));
    QVERIFY(hasAncestorIdentity(library + QStringLiteral("/originals"), library));
    QVERIFY(hasAncestorIdentity(library + QStringLiteral("/Archive/2020/June"), library)); // not there yet
    QVERIFY(!hasAncestorIdentity(m_dir.filePath(QStringLiteral("Id.photoslibrary2/Archive")), library));
    QVERIFY(!hasAncestorIdentity(m_dir.path(), library));
    // A library folder that doesn't exist matches no ancestor, so the answer is false.
    QVERIFY(!hasAncestorIdentity(library, m_dir.filePath(QStringLiteral("absent"))));
}

// The same folder mounted a second time has a name the path text cannot see through.
void FileProofTest::nestingThroughABindMount() {
    const QString library = m_dir.filePath(QStringLiteral("Bound.photoslibrary"));
    const QString mountPoint = m_dir.filePath(QStringLiteral("Elsewhere"));
    QVERIFY(QDir().mkpath(library + QStringLiteral("/originals")));
    QVERIFY(QDir().mkpath(mountPoint));
    // mount needs privileges, so the test ends as skipped rather than failed when the command
    // fails.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), library, mountPoint}) != 0)
        QSKIP("cannot bind-mount here (it needs root); the identity rule itself is tested above");
    // Neither path's text contains the library path, so only the mount point's identity can make
    // these true. Archive doesn't exist under the mount, and x.jpeg need not exist either.
    const bool within = liesWithin(mountPoint + QStringLiteral("/Archive"), library);
    const bool fileWithin = liesWithin(mountPoint + QStringLiteral("/originals/x.jpeg"), library);
    // The unmount comes before the checks because a failing QVERIFY returns at once and would
    // leave the bind mount in place.
    QProcess::execute(QStringLiteral("umount"), {mountPoint});
    QVERIFY(within);
    QVERIFY(fileWithin);
}

ORVANE_TEST_MAIN(FileProofTest)
#include "FileProofTest.moc"
