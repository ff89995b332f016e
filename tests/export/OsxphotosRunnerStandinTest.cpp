#include "EngineFixture.h"
#include "LibraryFixtures.h"
#include "support/TestEnvironment.h"

#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/AppPaths.h"
#include "platform/AssetResources.h"
#include "platform/Config.h"
#include "platform/PhotosLibraryReader.h"

#include <QFileInfo>
#include <QTemporaryDir>

// The runner against the osxphotos stand-in and a copy of a real library: what ends up in
// the drive records is what the deletion later compares with the library.
class OsxphotosRunnerStandinTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsMatchTheLibrary();
};

void OsxphotosRunnerStandinTest::recordsMatchTheLibrary() {
    SKIP_WITHOUT_SHARED_LIBRARY(shared, "Test-14.0.0.photoslibrary");
    EngineFixture fixture;
    const QString bundle = LibraryFixtures::copyLibrary(shared, fixture.dir.path());
    // The extract lacks the RAW half of this RAW+JPEG pair; with it, the tool writes two
    // files for the one asset, and only the JPEG original may be recorded.
    QFile raw(bundle + QStringLiteral("/originals/4/4D521201-92AC-43E5-8F7C-59BC41C37A96_4.cr2"));
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write(QByteArray(4321, 'r'));
    raw.close();
    const QString dest = fixture.dir.filePath(QStringLiteral("Archive"));
    QVERIFY(QDir().mkpath(dest));
    Config::setOverride(QStringLiteral("ov.osxphotosPath"),
                        QStringLiteral(ORVANE_BIN_DIR "/osxphotos-standin"));

    PhotosLibraryReader &library = fixture.openReader(bundle);
    OrvaneViewModel &engine = fixture.makeEngine(&library);
    const SSDExportDB &ssdDB = fixture.ssdDB;
    QVERIFY(QCoro::waitFor(library.requestAuthorization(AccessLevel::ReadWrite)).granted());
    const Result<QList<PhotoAsset>> assets = LibraryFixtures::wait(library.fetchAssets(false));
    QVERIFY(assets);
    engine.eligibleAssets = *assets;
    QStringList identifiers;
    for (const PhotoAsset &asset : *assets)
        identifiers.append(asset.localIdentifier);

    const auto run = [&] {
        return QCoro::waitFor(engine.runOsxphotos(QUrl::fromLocalFile(dest), identifiers, ScanSettings{}, {},
                                                  0, 1, identifiers.size(), false));
    };
    const OrvaneViewModel::BatchResult first = run();
    QVERIFY(first.exported > 0);
    QCOMPARE(first.skipped, 0);

    // Every asset whose original reached the drive is recorded with its original's size.
    qint64 copied = 0;
    for (const PhotoAsset &asset : *assets) {
        const QList<AssetResource> resources = library.resources(asset);
        const AssetResource *original = mainResource(asset, resources);
        QVERIFY(original);
        const auto record = ssdDB.records().constFind(assetUUID(asset.localIdentifier));
        if (record == ssdDB.records().constEnd())
            continue;
        ++copied;
        QCOMPARE(record->fileSize, original->fileSize.value_or(-1));
        QCOMPARE(QFileInfo(record->path).size(), record->fileSize);
        QVERIFY(record->path.startsWith(dest + QLatin1Char('/')));
    }
    QVERIFY(copied > 0);
    // Counted by asset: the RAW and the four edits' renderings go with their assets.
    QCOMPARE(first.exported, copied);

    // Once on the drive, the files are up to date and stay recorded.
    const QHash<QString, SSDExportRecord> recorded = ssdDB.records();
    const OrvaneViewModel::BatchResult second = run();
    QCOMPARE(second.exported, 0);
    QCOMPARE(second.skipped, first.exported);
    QCOMPARE(ssdDB.records().keys(), recorded.keys());
    for (const SSDExportRecord &record : recorded)
        QCOMPARE(ssdDB.records().value(record.uuid).fileSize, record.fileSize);
}

ORVANE_TEST_MAIN(OsxphotosRunnerStandinTest)
#include "OsxphotosRunnerStandinTest.moc"
