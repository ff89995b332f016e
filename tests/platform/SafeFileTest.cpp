/*
 * Tests SafeFile in a temporary folder. A write made to fail part-way must leave the earlier file
 * readable and unchanged, with no leftover files. Moving a file aside twice within the same second
 * must keep both contents under distinct "db.json.unreadable-*" names.
 */
#include "support/Files.h"
#include "support/TestEnvironment.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Caps the size of any file this process writes, so a write fails part-way the way a
// full disk makes it fail (root ignores folder permissions, so those cannot stand in).
class FileSizeCap {
public:
    // Ignoring SIGXFSZ makes a write past the limit fail with an error and not end the process;
    // only the soft limit is lowered.
    explicit FileSizeCap(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        // Saved so the destructor restores the limit for later writes.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit capped = m_saved;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

class SafeFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedWriteLeavesTheOldFile();
    void moveAsideKeepsTheBytesUnderNewNames();
};

void SafeFileTest::failedWriteLeavesTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.json"));
    QVERIFY(SafeFile::writeAtomically(path, "old contents"));

    Status written;
    {
        // A 4096-byte cap against a 64 KiB payload forces the write to fail; the cap ends with
        // this block.
        FileSizeCap cap(4096);
        written = SafeFile::writeAtomically(path, QByteArray(64 * 1024, 'x'));
    }
    QVERIFY(!written);
    QVERIFY(!written.error().message.isEmpty());
    QCOMPARE(readFile(path), QByteArray("old contents"));
    // Listing hidden files too shows that no temporary file was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("db.json")});

    // The failed write left nothing that blocks the next one.
    QVERIFY(SafeFile::writeAtomically(path, "new contents"));
    QCOMPARE(readFile(path), QByteArray("new contents"));
}

void SafeFileTest::moveAsideKeepsTheBytesUnderNewNames() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.json"));
    QVERIFY(SafeFile::moveAside(path)); // nothing there: nothing to do

    QVERIFY(SafeFile::writeAtomically(path, "first"));
    QVERIFY(SafeFile::moveAside(path));
    QVERIFY(SafeFile::writeAtomically(path, "second"));
    QVERIFY(SafeFile::moveAside(path)); // same second: must not replace the first

    QVERIFY(!QFile::exists(path));
    QStringList contents;
    // Both moved-aside files must match the pattern; sorting is needed because directory order is
    // not fixed.
    for (const QString &name :
         QDir(dir.path()).entryList({QStringLiteral("db.json.unreadable-*")}, QDir::Files))
        contents.append(QString::fromUtf8(readFile(dir.filePath(name))));
    contents.sort();
    QCOMPARE(contents, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

ORVANE_TEST_MAIN(SafeFileTest)
#include "SafeFileTest.moc"
