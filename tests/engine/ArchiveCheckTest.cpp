/*
 * Tests the engine's archive check, which walks an archive folder against the drive's export
 * records and proves each recorded copy by digest or by size, together with its repair and
 * destination-refusal rules. CheckFixture adds to EngineFixture an archive folder and addCopy,
 * which writes a file and records it in ssdDB before makeEngine builds the engine. check then runs
 * checkArchive to its end. flipAByte, a deletion, a truncation and a link make the damage the
 * check must name, and the counts, log lines, colours and progress labels are compared exactly.
 */
#include "EngineFixture.h"
#include "Files.h"
#include "TestEnvironment.h"
#include "platform/FileDigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An archive folder with real files and the drive records that name them.
struct CheckFixture : EngineFixture {
    // The archive root sits in the fixture's folder; the constructor makes a month folder inside
    // it before any copy is added.
    QString archive = dir.filePath("Archive");

    CheckFixture() { QDir().mkpath(archive + "/2020/May"); }

    // Writes a copy under the archive and records it for `uuid`, with its digest unless
    // the record is one made before digests.
    QString addCopy(const QString &uuid, const QString &relative, const QByteArray &bytes,
                    bool withDigest = true) {
        const QString path = archive + "/" + relative;
        // Makes whatever nested folders the relative path names.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        // The digest comes from the file just written; a record made without one carries an empty
        // file list, which the check can prove by size alone.
        const QString digest = withDigest ? *sha256OfFile(path) : QString();
        // Each record holds the asset's uuid, its byte count, the copy's path and its files with
        // size and digest.
        ssdDB.recordExports(
            {{uuid, bytes.size(), path,
              withDigest ? QList<RecordFile>{{path, bytes.size(), digest}} : QList<RecordFile>{}}});
        return path;
    }

    ArchiveCheckResult check(const QString &folder, bool repair = false) {
        // waitFor runs the coroutine to its end, so the result is complete when it is returned.
        return QCoro::waitFor(engine->checkArchive(folder, repair));
    }
};

// Rewrites a file's bytes at the same size, keeping its modification time, as a bit
// flip on the drive would.
void flipAByte(const QString &path) {
    // The modification time is read before the write and set back after it, so size and time match
    // the record and only the content differs.
    const QDateTime modified = QFileInfo(path).lastModified();
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray bytes = file.readAll();
    // Flipping the lowest bit of the first byte keeps the length.
    bytes[0] = char(bytes[0] ^ 0x01);
    file.seek(0);
    file.write(bytes);
    file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

class ArchiveCheckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesEveryDamagedAndUnrecordedFile();
    void intactArchiveIsProven();
    void missingArchiveChecksNothing();
    void repairLeavesWhatItCannotExportAgain_data();
    void repairLeavesWhatItCannotExportAgain();
    void exportBesideAnotherArchiveIsRefused_data();
    void exportBesideAnotherArchiveIsRefused();
};

// Six records fall under this archive: INTACT and OLD are proven (OLD by size alone), GONE and
// LINKED are missing, and FLIPPED and CUT have changed. stray.jpg has no record, and the copy
// under "Set aside by Orvane" is not reported at all.
void ArchiveCheckTest::namesEveryDamagedAndUnrecordedFile() {
    CheckFixture f;
    f.addCopy("INTACT", "2020/May/IMG_1.JPG", "intact bytes");
    const QString gone = f.addCopy("GONE", "2020/May/IMG_2.JPG", "gone bytes");
    const QString flipped = f.addCopy("FLIPPED", "2020/May/IMG_3.JPG", "flipped bytes");
    const QString cut = f.addCopy("CUT", "2020/May/IMG_4.JPG", "truncated bytes");
    f.addCopy("OLD", "2020/May/IMG_5.JPG", "recorded before digests", false);
    // A link in the copy's place, to a file with the very bytes recorded.
    const QString linked = f.addCopy("LINKED", "2020/May/IMG_7.JPG", "linked bytes");
    // The copy is moved out and a symbolic link put in its place; the check reports it as Missing
    // even though the link leads to the very bytes recorded.
    QVERIFY(QFile::rename(linked, f.dir.filePath("elsewhere.jpg")));
    QVERIFY(QFile::link(f.dir.filePath("elsewhere.jpg"), linked));
    // Elsewhere: another archive's copies are not this one's business.
    const QString other = f.dir.filePath("Other/IMG_6.JPG");
    QDir().mkpath(QFileInfo(other).path());
    // This record's path lies outside the archive folder, so it is not among the 6 files checked.
    f.ssdDB.recordExports({{"ELSEWHERE", 5, other, {{other, 5, "digest"}}}});
    QFile::remove(gone);
    flipAByte(flipped);
    // Truncating to 3 bytes changes the size, and CUT is reported as Changed, like FLIPPED.
    QFile(cut).resize(3);
    QFile stray(f.archive + "/2020/May/stray.jpg");
    stray.open(QIODevice::WriteOnly);
    stray.write("no record names me");
    stray.close();
    QDir().mkpath(f.archive + "/Set aside by Orvane/earlier");
    QFile::copy(f.archive + "/2020/May/IMG_1.JPG", f.archive + "/Set aside by Orvane/earlier/IMG_1.JPG");

    f.makeEngine();
    const ArchiveCheckResult result = f.check(f.archive);
    QCOMPARE(result.filesChecked, 6);
    QCOMPARE(result.filesProven, 2);
    QCOMPARE(result.provenBySizeOnly, 1);
    QCOMPARE(result.damage, (QList<ArchiveDamage>{{ArchiveDamage::Missing, gone, "GONE", {}},
                                                  {ArchiveDamage::Changed, flipped, "FLIPPED", {}},
                                                  {ArchiveDamage::Changed, cut, "CUT", {}},
                                                  {ArchiveDamage::Missing, linked, "LINKED", {}}}));
    QCOMPARE(result.unrecorded, QStringList{"2020/May/stray.jpg"});
    QVERIFY(!result.allProven());
    const QStringList log = f.logTexts();
    for (const QString &line :
         QStringList{"✗ Missing: 2020/May/IMG_2.JPG", "✗ Changed: 2020/May/IMG_3.JPG",
                     "✗ Changed: 2020/May/IMG_4.JPG", "⚠ Not in any record: 2020/May/stray.jpg"})
        QVERIFY2(log.contains(line), qPrintable(log.join('\n')));
    // The summary traces the counts: 2 of 6 proven, 1 of them by size only, 2 missing (GONE,
    // LINKED), 2 changed (FLIPPED, CUT) and 1 file no record names. A few bytes round to 0.00 GB.
    QCOMPARE(log.last(), "✗ Archive damaged — 2 of 6 files proven (0.00 GB), 1 by size only; 2 missing, 2 "
                         "changed, 0 unreadable; 1 file(s) no record names");
    QCOMPARE(f.engine->logLines().last().colour, LogColour::Red);
    QCOMPARE(f.engine->phase(),
             AppPhase::Idle); // back where it was: a check changes no state of the overview
}

void ArchiveCheckTest::intactArchiveIsProven() {
    CheckFixture f;
    for (int i = 0; i < 3; ++i)
        f.addCopy(QString("A%1").arg(i), QString("2020/May/IMG_%1.JPG").arg(i), QByteArray(1000 + i, 'x'));
    f.makeEngine();
    QStringList labels;
    // Labels are gathered from every change, so the intermediate "Checking 3 of 3 files" label can
    // still be seen after "Archive proven" replaces it.
    connect(f.engine.get(), &OrvaneViewModel::progressLabelChanged, this,
            [&] { labels.append(f.engine->progressLabel()); });
    QList<ArchiveCheckResult> signalled;
    connect(f.engine.get(), &OrvaneViewModel::archiveCheckFinished, this,
            [&](const ArchiveCheckResult &result) { signalled.append(result); });
    const ArchiveCheckResult result = f.check(f.archive);
    QVERIFY(result.allProven());
    QCOMPARE(result.filesProven, 3);
    QCOMPARE(result.bytesProven, 3003);
    QCOMPARE(f.logTexts().last(), "✓ Archive proven — 3 of 3 files proven (0.00 GB)");
    QCOMPARE(f.engine->logLines().last().colour, LogColour::Green);
    QVERIFY2(labels.contains("Checking 3 of 3 files (0.00 of 0.00 GB)…"), qPrintable(labels.join('|')));
    QCOMPARE(f.engine->progressLabel(), "Archive proven");
    // The numbers behind the label, for a view of its own.
    QCOMPARE(f.engine->checkProgress().filesDone, 3);
    QCOMPARE(f.engine->checkProgress().filesTotal, 3);
    QCOMPARE(f.engine->checkProgress().bytesDone, 3003);
    QCOMPARE(f.engine->checkProgress().bytesTotal, 3003);
    // archiveCheckFinished fires once for the check, carrying the same counts as the returned
    // result.
    QCOMPARE(signalled.size(), 1);
    QCOMPARE(signalled.first().filesProven, 3);
}

void ArchiveCheckTest::missingArchiveChecksNothing() {
    CheckFixture f;
    f.addCopy("A", "2020/May/IMG_1.JPG", "bytes");
    // The record remains but its folder is gone, so the check sets archiveMissing and checks
    // nothing.
    QDir(f.archive).removeRecursively();
    f.makeEngine();
    const ArchiveCheckResult result = f.check(f.archive);
    QVERIFY(result.archiveMissing);
    QVERIFY(!result.allProven());
    QCOMPARE(
        f.logTexts().last(),
        QString("✗ The archive folder %1 is missing or not mounted — nothing was checked.").arg(f.archive));
}

// A damaged copy whose asset this library cannot export again stays where it is, named
// with the reason, and the check ends as damaged.
void ArchiveCheckTest::repairLeavesWhatItCannotExportAgain_data() {
    QTest::addColumn<bool>("inLibrary");
    QTest::addColumn<QString>("recordedFrom"); // the record's library
    QTest::addColumn<QString>("reason");
    QTest::newRow("asset gone from the library") << false << ""
                                                 << "the asset is no longer in the Photos library";
    QTest::newRow("record of another library") << true << "OTHER-LIBRARY"
                                               << "its record was made from another Photos library";
}

void ArchiveCheckTest::repairLeavesWhatItCannotExportAgain() {
    QFETCH(bool, inLibrary);
    QFETCH(QString, recordedFrom);
    QFETCH(QString, reason);
    CheckFixture f;
    // A record's library is compared with this identity; a record made from "OTHER-LIBRARY" cannot
    // be exported again from here.
    f.library.identity = "THIS-LIBRARY";
    if (inLibrary)
        f.library.addAsset("A", MediaType::Image, "2001-01-01T00:00:00Z", 10, true, "IMG_1.JPG");
    const QString copy = f.addCopy("A", "2020/May/IMG_1.JPG", "0123456789");
    SSDExportRecord record = f.ssdDB.records().value("A");
    // The record is written again with the same files, now naming the library it came from; in the
    // first row, that name is empty.
    f.ssdDB.recordExports({{"A", 10, copy, record.files, recordedFrom}});
    flipAByte(copy);
    const QByteArray damaged = readFile(copy);
    f.makeEngine();
    // Repair is asked for, but the asset cannot be exported again, so the copy stays unchanged, no
    // set-aside folder appears and the asset is listed with the row's reason.
    const ArchiveCheckResult result = f.check(f.archive, true);
    QCOMPARE(result.unrepaired, (QList<UnrepairedAsset>{{"A", reason}}));
    QVERIFY(!result.allProven());
    QCOMPARE(readFile(copy), damaged); // left where it was
    QVERIFY(!QFileInfo::exists(f.archive + "/Set aside by Orvane"));
    QVERIFY(f.logTexts().contains("✗ Not repaired: 2020/May/IMG_1.JPG — " + reason));
    QCOMPARE(f.engine->logLines().last().colour, LogColour::Red);
}

// One archive per folder: a destination inside another archive, or holding one, is
// refused in one line (the archive's own folder is exported to again end to end).
void ArchiveCheckTest::exportBesideAnotherArchiveIsRefused_data() {
    QTest::addColumn<QString>("marked");      // the folder holding an archive's marker
    QTest::addColumn<QString>("destination"); // where the export is asked to go
    QTest::addColumn<QString>("refusal");
    QTest::newRow("inside another archive") << "Archive"
                                            << "Archive/2020"
                                            << "✗ The destination %2 lies inside the archive %1 — choose "
                                               "that archive's own folder or one outside it.";
    QTest::newRow("holding another archive")
        << "Drive/Archive"
        << "Drive"
        << "✗ The destination %2 holds the archive %1 — choose that archive's own folder or one outside it.";
}

void ArchiveCheckTest::exportBesideAnotherArchiveIsRefused() {
    QFETCH(QString, marked);
    QFETCH(QString, destination);
    QFETCH(QString, refusal);
    CheckFixture f;
    QDir().mkpath(f.dir.filePath(marked));
    QDir().mkpath(f.dir.filePath(destination));
    // A ".orvane-archive" marker holding an archiveId marks its folder as an archive; each row
    // puts the destination inside that folder or above it.
    QFile marker(f.dir.filePath(marked + "/.orvane-archive"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write(R"({"archiveId":"OTHER-ARCHIVE"})");
    marker.close();
    f.library.addAsset("A", MediaType::Image, "2001-01-01T00:00:00Z", 10, true);
    OrvaneViewModel &engine = f.makeEngine();
    engine.setProtectAllAlbums(false);
    f.scan();
    engine.setDestinationURL(QUrl::fromLocalFile(f.dir.filePath(destination)));
    // startExport refuses before running: the last log line is the refusal, with %1 the marked
    // folder and %2 the destination; the phase never reaches Running, and no marker is written at
    // the destination.
    engine.startExport();
    QCOMPARE(f.logTexts().last(), refusal.arg(f.dir.filePath(marked), f.dir.filePath(destination)));
    QVERIFY(engine.phase() != AppPhase::Running);
    QVERIFY(!QFileInfo::exists(f.dir.filePath(destination + "/.orvane-archive")));
}

ORVANE_TEST_MAIN(ArchiveCheckTest)
#include "ArchiveCheckTest.moc"
