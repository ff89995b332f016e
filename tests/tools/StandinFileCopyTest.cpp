/*
 * Tests that FileCopy copies a file's bytes into a separate folder without replacing an existing
 * name unless asked, and without leaving anything behind. init builds a fresh temporary tree for
 * each test: a random multi-megabyte source with an old modification time, and an empty
 * destination folder. Each data-driven test runs once per Staging mode from the shared stagings
 * rows. The tests then check the copied content, the exact listing of the destination folder, and
 * errno-style error messages.
 */
#include "FileCopy.h"
#include "Files.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Registers the enum so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(FileCopy::Staging)

namespace {

QStringList entries(const QString &folder) {
    // Hidden and system entries are listed too, so a stray staging file (for example a hidden
    // temporary) makes the listing comparisons fail.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// The copies run in a folder of their own, apart from the source.
class StandinFileCopyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void copiesOnlyTheBytes_data();
    void copiesOnlyTheBytes();
    void neverReplacesAName_data();
    void neverReplacesAName();
    void replacesItsOwnCopy_data();
    void replacesItsOwnCopy();
    void missingSourceCreatesNothing();

private:
    void stagings();

    // Replaced in every init, so the previous test's tree is deleted along with the old
    // QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    QString m_folder;
    QByteArray m_bytes;
};

// Shared by the three _data slots, so each of those tests runs once with Unnamed and once with
// Named staging.
void StandinFileCopyTest::stagings() {
    QTest::addColumn<FileCopy::Staging>("staging");
    QTest::newRow("unnamed file") << FileCopy::Staging::Unnamed;
    QTest::newRow("hidden temporary file") << FileCopy::Staging::Named;
}

void StandinFileCopyTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_source = m_dir->filePath(QStringLiteral("source.jpeg"));
    m_folder = m_dir->filePath(QStringLiteral("dest"));
    QVERIFY(QDir().mkpath(m_folder));
    // Larger than one read buffer, not a multiple of it.
    m_bytes.resize(3 * 1024 * 1024 + 17);
    // The fixed seed gives the same content on every run. The generator writes whole 32-bit words:
    // 3145745 / 4 = 786436 of them.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(m_bytes.data()), m_bytes.size() / 4);
    writeFile(m_source, m_bytes);
    QFile source(m_source);
    QVERIFY(source.open(QIODevice::ReadWrite));
    // An old, fixed timestamp lets the copy test tell a copied modification time apart from a
    // fresh one.
    QVERIFY(source.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC),
                               QFileDevice::FileModificationTime));
}

void StandinFileCopyTest::copiesOnlyTheBytes_data() {
    stagings();
}

void StandinFileCopyTest::copiesOnlyTheBytes() {
    QFETCH(FileCopy::Staging, staging);
    const QString target = m_folder + QStringLiteral("/IMG_0001.JPG");
    const Status copied = FileCopy::copyNew(m_source, target, staging);
    QVERIFY2(copied.ok(), qPrintable(copied.error().message));
    QCOMPARE(readFile(target), m_bytes);
    QCOMPARE(entries(m_folder), QStringList{QStringLiteral("IMG_0001.JPG")});
    // The copy is dated when it was made, as osxphotos' copies on Linux are.
    QVERIFY(QFileInfo(target).lastModified() > QDateTime::currentDateTime().addSecs(-600));
}

void StandinFileCopyTest::neverReplacesAName_data() {
    stagings();
}

void StandinFileCopyTest::neverReplacesAName() {
    QFETCH(FileCopy::Staging, staging);
    const QString target = m_folder + QStringLiteral("/IMG_0001.JPG");
    // The existing file stands for data the copy must not touch.
    writeFile(target, "someone else's");
    const Status copied = FileCopy::copyNew(m_source, target, staging);
    QVERIFY(!copied.ok());
    // Only the prefix is checked, so text after the quoted path is allowed.
    QVERIFY2(copied.error().message.startsWith(QStringLiteral("[Errno 17] File exists: '%1'").arg(target)),
             qPrintable(copied.error().message));
    QCOMPARE(readFile(target), QByteArray("someone else's"));
    QCOMPARE(entries(m_folder), QStringList{QStringLiteral("IMG_0001.JPG")});
}

void StandinFileCopyTest::replacesItsOwnCopy_data() {
    stagings();
}

void StandinFileCopyTest::replacesItsOwnCopy() {
    QFETCH(FileCopy::Staging, staging);
    const QString target = m_folder + QStringLiteral("/IMG_0001.JPG");
    // A truncated earlier copy, which copyReplacing must overwrite completely.
    writeFile(target, "cut sh");
    const Status copied = FileCopy::copyReplacing(m_source, target, staging);
    QVERIFY2(copied.ok(), qPrintable(copied.error().message));
    QCOMPARE(readFile(target), m_bytes);
    QCOMPARE(entries(m_folder), QStringList{QStringLiteral("IMG_0001.JPG")});
}

void StandinFileCopyTest::missingSourceCreatesNothing() {
    const QString source = m_dir->filePath(QStringLiteral("gone.jpeg"));
    // Uses the default staging. The error must match exactly, and the destination must stay empty.
    const Status copied = FileCopy::copyNew(source, m_folder + QStringLiteral("/IMG_0001.JPG"));
    QCOMPARE(copied.error().message, QStringLiteral("[Errno 2] No such file or directory: '%1'").arg(source));
    QCOMPARE(entries(m_folder), QStringList());
}

ORVANE_TEST_MAIN(StandinFileCopyTest)
#include "StandinFileCopyTest.moc"
