// A Google Photos run on a sample library: exported with the osxphotos stand-in into
// the temporary folder, uploaded to a fake Google, recorded, cleaned up; then a
// deletion that stops at the Google-only warning and deletes once it is confirmed.
#include "EngineFixture.h"
#include "FakeGoogleServer.h"
#include "LibraryFixtures.h"
#include "TestEnvironment.h"
#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GoogleOAuthManager.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/AppPaths.h"
#include "platform/AssetResources.h"
#include "platform/Config.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

class GoogleEndToEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportUploadAndDelete();
};

void GoogleEndToEndTest::exportUploadAndDelete() {
    EngineFixture fixture;
    const QTemporaryDir &dir = fixture.dir;
    FakeGoogleServer google; // points the Google settings at itself
    const QString library = LibraryFixtures::writeSample(dir.path());
    Config::setOverride("ov.osxphotosPath", QStringLiteral(ORVANE_BIN_DIR) + "/osxphotos-standin");

    SecretStore secrets(
        {.fallbackPath = dir.filePath("secrets.json"), .backend = SecretStore::Backend::FileOnly});
    secrets.write(GoogleOAuthManager::accessTokenKey, "access-1");
    secrets.write(GoogleOAuthManager::refreshTokenKey, "refresh-1");
    GoogleOAuthManager oauth(secrets, GoogleOAuthOptions{0, 5s});
    oauth.setTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(3600));

    const SSDExportDB &ssdDB = fixture.ssdDB;
    const GooglePhotosUploadDB &googleDB = fixture.googleDB;
    PhotosLibraryReader &reader = fixture.openReader(library);
    OrvaneViewModel &engine = fixture.makeEngine(&reader, &oauth);
    engine.setCutoffOverride(QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC));
    engine.setSkipFavourites(false);
    engine.setProtectAllAlbums(false);
    engine.exportTuning.settleWait = 1ms;
    engine.startScan();
    QTRY_VERIFY_WITH_TIMEOUT(engine.phase() == AppPhase::Ready, 20000);
    const AssetList eligible = engine.eligibleAssets;

    engine.setExportDestination(ExportDestination::GooglePhotos);
    QVERIFY(engine.canExport());
    engine.startExport();
    const QString folder = engine.destinationURL().toLocalFile();
    QVERIFY(QFileInfo(folder).fileName().startsWith("OrvaneGoogleExport-"));
    QTRY_VERIFY_WITH_TIMEOUT(engine.phase() == AppPhase::Done, 60000);

    // Every upload carried the token, the raw protocol, the file's name and its type.
    const QList<RecordedRequest> uploads = google.uploads();
    QVERIFY(!uploads.isEmpty());
    QStringList names;
    for (const RecordedRequest &upload : uploads) {
        QCOMPARE(upload.header("Authorization"), "Bearer access-1");
        QCOMPARE(upload.header("Content-Type"), "application/octet-stream");
        QCOMPARE(upload.header("X-Goog-Upload-Protocol"), "raw");
        const QString name = QString::fromUtf8(upload.header("X-Goog-Upload-File-Name"));
        const QString type = QString::fromUtf8(upload.header("X-Goog-Upload-Content-Type"));
        QCOMPARE(type, name.endsWith(".MOV", Qt::CaseInsensitive) ? "video/quicktime" : "image/jpeg");
        QVERIFY(!upload.body.isEmpty());
        names.append(name);
    }
    // The batch creates name exactly the uploaded tokens, in upload order.
    QStringList tokens;
    for (const QStringList &batch : google.batches())
        tokens += batch;
    QStringList expectedTokens;
    for (const QString &name : names)
        expectedTokens.append("upload-" + name);
    QCOMPARE(tokens, expectedTokens);

    // Each eligible asset is recorded with the size of its original; nothing on the drive.
    QVERIFY(ssdDB.records().isEmpty());
    for (const PhotoAsset &asset : eligible) {
        const QList<AssetResource> resources = reader.resources(asset);
        const AssetResource *original = mainResource(asset, resources);
        QVERIFY(googleDB.isUploaded(assetUUID(asset.localIdentifier), original->fileSize.value_or(0)));
        QCOMPARE(googleDB.records().value(assetUUID(asset.localIdentifier)).fileSize, *original->fileSize);
    }
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(engine.destinationURL().isEmpty());
    QCOMPARE(engine.historyRuns().first().destination, "Google Photos");
    QCOMPARE(engine.historyRuns().first().exportDestination, ExportDestination::GooglePhotos);
    QVERIFY(engine.canDelete());

    // Google Photos keeps no RAW and no edit beside its photo: a RAW+JPEG pair and an
    // edited asset stay until their RAW or rendering is on a drive.
    QSet<QString> withRaw;
    QSet<QString> edited;
    for (const PhotoAsset &asset : eligible) {
        if (!rawOriginals(reader.resources(asset)).isEmpty())
            withRaw.insert(asset.localIdentifier);
        else if (!renderings(reader.resources(asset)).isEmpty())
            edited.insert(asset.localIdentifier);
    }
    QVERIFY(!withRaw.isEmpty());
    QVERIFY(!edited.isEmpty());
    const qsizetype googleOnly = eligible.size() - withRaw.size() - edited.size();

    // The ordinary confirmation stops at the Google-only warning; the warning's deletes.
    engine.startDeletion(false);
    QTRY_VERIFY(engine.phase() == AppPhase::Ready);
    QVERIFY(engine.showGooglePhotosDeleteWarning());
    QCOMPARE(engine.googleOnlyCount(), googleOnly);
    QCOMPARE(engine.hasSSDCount(), 0);
    QCOMPARE(fixture.logTexts().filter("RAW original not archived").size(), withRaw.size());
    QCOMPARE(fixture.logTexts().filter("edited version not archived").size(), edited.size());
    engine.startDeletion(true);
    QTRY_VERIFY_WITH_TIMEOUT(engine.phase() == AppPhase::Done, 20000);
    QCOMPARE(engine.historyRuns().first().deleted, googleOnly);

    engine.startScan();
    QTRY_VERIFY_WITH_TIMEOUT(engine.phase() == AppPhase::Ready, 20000);
    QSet<QString> remaining;
    for (const PhotoAsset &asset : engine.eligibleAssets)
        remaining.insert(asset.localIdentifier);
    QCOMPARE(remaining, withRaw + edited);
}

ORVANE_TEST_MAIN(GoogleEndToEndTest)
#include "GoogleEndToEndTest.moc"
