/*
 * Tests the Google Photos side of an export run against a fake Google server. It covers the
 * temporary export folder an engine creates and discards, and googleHandOff, which uploads that
 * folder's files, records them, logs a summary and removes the folder. engineAfterExport builds an
 * engine as if its export had just written into the fixture's folder, so the hand-off tests need
 * no scan or export. addPhoto puts assets into the fake library; the hand-off ties files to assets
 * by the export rows, or else by file name.
 */
#include "support/TestEnvironment.h"

#include "GoogleFixture.h"
#include "google/GooglePhotosUploadDB.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The engine of a Google run whose export has written into the fixture's folder.
OrvaneViewModel &engineAfterExport(GoogleFixture &f) {
    // Replaces any engine already in the fixture. The library, databases and OAuth manager it
    // points at belong to the fixture, which outlives the engine.
    f.base.engine = std::make_unique<OrvaneViewModel>(EngineServices{.library = &f.base.library,
                                                                     .ssdExportDB = &f.base.ssdDB,
                                                                     .googleUploadDB = &f.base.googleDB,
                                                                     .googleOAuth = f.oauth.get()});
    // The deinit destination is set to the same folder; the hand-off test expects both to be empty
    // afterwards.
    f.base.engine->setDestinationURL(QUrl::fromLocalFile(f.folder));
    f.base.engine->destinationURLForDeinit = f.base.engine->destinationURL();
    // Every library asset becomes eligible, so the hand-off considers each one.
    for (const FakePhotoLibrary::Asset &asset : f.base.library.assets)
        f.base.engine->eligibleAssets.append(asset.asset);
    return *f.base.engine;
}

// The 5 matches the five bytes the hand-off test writes into each file, which is why a recorded
// size of 5 counts as equal there.
PhotoAsset addPhoto(GoogleFixture &f, const QString &uuid, const QString &fileName) {
    return f.base.library
        .addAsset(uuid, MediaType::Image, QStringLiteral("2015-01-01T00:00:00Z"), 5, true, fileName)
        .asset;
}

} // namespace

class GoogleExportRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportFolderTakesTheDestinationsPlace();
    void nextRunRemovesTheCopiesOfAnEarlierOne();
    void handOffUploadsReportsAndCleansUp_data();
    void handOffUploadsReportsAndCleansUp();
    void filesFindTheirOwnAssets();
    void sharedFileNameWithoutRowsIsNotGuessed();
};

void GoogleExportRunTest::exportFolderTakesTheDestinationsPlace() {
    GoogleFixture f;
    OrvaneViewModel &engine = f.base.makeEngine();
    engine.setDestinationFolder(f.base.dir.filePath(QStringLiteral("drive")));
    engine.createGoogleExportFolder();

    const QString path = engine.destinationURL().toLocalFile();
    const QString name = QFileInfo(path).fileName();
    QVERIFY(name.startsWith(QStringLiteral("OrvaneGoogleExport-")));
    // 19 is the length of "OrvaneGoogleExport-". The rest must be a valid UUID, upper case and
    // without braces.
    const QUuid uuid(name.mid(19));
    QVERIFY(!uuid.isNull());
    QCOMPARE(name.mid(19), uuid.toString(QUuid::WithoutBraces).toUpper());
    // The folder lives directly in the system's temporary folder, not under the destination folder
    // set just before.
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    QCOMPARE(engine.destinationURLForDeinit, engine.destinationURL());
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0700); // the user's photos, in a folder everyone can list
    QDir(path).removeRecursively();
}

// A run that could not remove its copies (killed, window closed) leaves them to the
// next one; folders of other runs in the shared temporary folder are not touched.
void GoogleExportRunTest::nextRunRemovesTheCopiesOfAnEarlierOne() {
    GoogleFixture f;
    OrvaneViewModel &engine = f.base.makeEngine();
    // A folder with the same prefix but no UUID after it must survive the clean-up.
    const QString foreign = QDir(QDir::tempPath()).filePath(QStringLiteral("OrvaneGoogleExport-not-ours"));
    QVERIFY(QDir().mkpath(foreign));
    engine.createGoogleExportFolder();
    const QString earlier = engine.destinationURL().toLocalFile();
    // A subfolder gives the earlier folder contents, so only a recursive removal can delete it.
    QVERIFY(QDir().mkpath(earlier + QStringLiteral("/2015/January")));
    engine.createGoogleExportFolder();
    const QString next = engine.destinationURL().toLocalFile();
    QVERIFY(!QFileInfo::exists(earlier));
    QVERIFY(QFileInfo(next).isDir());
    QVERIFY(QFileInfo(foreign).isDir());
    // Discarding removes the current run's folder as well.
    engine.discardGoogleExportFolder();
    QVERIFY(!QFileInfo::exists(next));
    QVERIFY(QDir(foreign).removeRecursively());
}

void GoogleExportRunTest::handOffUploadsReportsAndCleansUp_data() {
    QTest::addColumn<bool>("everyUploadFails");
    QTest::addColumn<bool>("batchAnswerLost");
    QTest::addColumn<int>("alreadyRecorded");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<LogColour>("colour");
    // Ten files in each row. The first alreadyRecorded assets are recorded beforehand, so 10 − 3 =
    // 7 are new. A lost batch answer is reported as an unknown outcome, not as a failure.
    QTest::newRow("7 new, 3 recorded")
        << false << false << 3 << QStringLiteral("✓ Google Photos: 7 uploaded, 3 already in Google Photos")
        << LogColour::Green;
    QTest::newRow("7 fail, 3 recorded")
        << true << false << 3 << QStringLiteral("⚠ Google Photos: 3 already in Google Photos, 7 failed")
        << LogColour::Orange;
    QTest::newRow("every file fails")
        << true << false << 0 << QStringLiteral("⚠ Google Photos: 10 failed") << LogColour::Orange;
    QTest::newRow("batch create answer lost")
        << false << true << 3
        << QStringLiteral("⚠ Google Photos: 3 already in Google Photos, 7 with outcome unknown")
        << LogColour::Orange;
}

void GoogleExportRunTest::handOffUploadsReportsAndCleansUp() {
    QFETCH(bool, everyUploadFails);
    QFETCH(bool, batchAnswerLost);
    QFETCH(int, alreadyRecorded);
    QFETCH(QString, summary);
    QFETCH(LogColour, colour);

    GoogleFixture f;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i);
        addPhoto(f, QStringLiteral("UUID-%1").arg(i), name);
        f.addFile(QStringLiteral("2015/01/") + name, "12345");
        if (everyUploadFails)
            f.google->emptyTokenFor.insert(name);
    }
    if (batchAnswerLost)
        f.google->batchAnswer = [](const QStringList &) {
            return FakeResponse{200, {}, {}, {}, FakeResponse::Fault::CloseBeforeAnswer};
        };
    // Recorded sizes: equal, or 0 for unknown; both count as already uploaded.
    for (int i = 0; i < alreadyRecorded; ++i)
        f.base.googleDB.recordUploads({{QStringLiteral("UUID-%1").arg(i), i == 1 ? 0 : 5}});
    OrvaneViewModel &engine = engineAfterExport(f);
    QCoro::waitFor(engine.googleHandOff());

    const QStringList log = f.base.logTexts();
    QCOMPARE(log.first(), QStringLiteral("Starting Google Photos upload…"));
    QCOMPARE(engine.logLines().last(), (LogLine{summary, colour}));
    QVERIFY(log.contains(QStringLiteral("Temp folder cleaned up")));
    QVERIFY(!QFileInfo::exists(f.folder));
    QVERIFY(engine.destinationURL().isEmpty());
    QVERIFY(engine.destinationURLForDeinit.isEmpty());
    QCOMPARE(engine.progressLabel(), QStringLiteral("Upload to Google Photos complete"));
    QVERIFY(!engine.uploadPhase());
    QCOMPARE(engine.uploadTotalCount(), 10);
    QCOMPARE(engine.googleSkippedCount(), alreadyRecorded);
    // Only created items count as uploaded. When uploads fail or the batch answer is lost, the
    // count is 0 even though files were sent.
    const bool created = !everyUploadFails && !batchAnswerLost;
    QCOMPARE(engine.uploadedCount(), created ? 10 - alreadyRecorded : 0);
    if (created) {
        QCOMPARE(engine.progress(), 1.0);
        // UUID-9 was never recorded beforehand, so this record comes from the run itself, with the
        // file's 5 bytes.
        QVERIFY(f.base.googleDB.isUploaded(QStringLiteral("UUID-9"), 5));
    }
}

// Each file's content has a different length, so the recorded size shows which file went to which
// key. DSC_7.JPG is matched by its unique name; stray.jpg matches no asset and is recorded under
// its file name.
void GoogleExportRunTest::filesFindTheirOwnAssets() {
    GoogleFixture f;
    // Two cameras, two originals called IMG_0001.JPG; the export tool's rows tell them apart.
    addPhoto(f, QStringLiteral("CAMERA-A"), QStringLiteral("IMG_0001.JPG"));
    addPhoto(f, QStringLiteral("CAMERA-B"), QStringLiteral("IMG_0001.JPG"));
    addPhoto(f, QStringLiteral("UNIQUE"), QStringLiteral("DSC_7.JPG"));
    const QString first = f.addFile(QStringLiteral("2015/01/IMG_0001.JPG"), "a");
    const QString second = f.addFile(QStringLiteral("2015/02/IMG_0001.JPG"), "bb");
    f.addFile(QStringLiteral("2015/03/DSC_7.JPG"), "ccc");
    f.addFile(QStringLiteral("2015/03/stray.jpg"), "dddd");
    OrvaneViewModel &engine = engineAfterExport(f);
    // These rows tie the two IMG_0001.JPG files to their own assets, which their shared name alone
    // cannot do.
    engine.exportedFileAssets = {{first, QStringLiteral("CAMERA-A")}, {second, QStringLiteral("CAMERA-B")}};
    QCoro::waitFor(engine.googleHandOff());

    const auto &records = f.base.googleDB.records();
    QCOMPARE(records.value(QStringLiteral("CAMERA-A")).fileSize, 1);
    QCOMPARE(records.value(QStringLiteral("CAMERA-B")).fileSize, 2);
    QCOMPARE(records.value(QStringLiteral("UNIQUE")).fileSize, 3);
    QCOMPARE(records.value(QStringLiteral("stray.jpg")).fileSize, 4);
}

void GoogleExportRunTest::sharedFileNameWithoutRowsIsNotGuessed() {
    GoogleFixture f;
    addPhoto(f, QStringLiteral("CAMERA-A"), QStringLiteral("IMG_0001.JPG"));
    addPhoto(f, QStringLiteral("CAMERA-B"), QStringLiteral("IMG_0001.JPG"));
    // No export rows are given, and two assets share this name.
    f.addFile(QStringLiteral("2015/01/IMG_0001.JPG"));
    OrvaneViewModel &engine = engineAfterExport(f);
    QCoro::waitFor(engine.googleHandOff());

    // Recording it under either asset could let the deletion remove the other one's only copy.
    const auto &records = f.base.googleDB.records();
    QVERIFY(!records.contains(QStringLiteral("CAMERA-A")));
    QVERIFY(!records.contains(QStringLiteral("CAMERA-B")));
    QVERIFY(records.contains(QStringLiteral("IMG_0001.JPG")));
}

ORVANE_TEST_MAIN(GoogleExportRunTest)
#include "GoogleExportRunTest.moc"
