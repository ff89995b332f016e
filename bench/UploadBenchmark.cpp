// Peak memory of uploading one large file to Google Photos: the file is streamed from
// disk, so the process must stay far below the file's size. The file is sparse and
// the server a local sink that discards what it reads.
//
//     bench_upload [size in GB]      (default 2)

#include "UploadSink.h"
#include "engine/OrvaneViewModel.h"
#include "google/GoogleOAuthManager.h"
#include "google/GooglePhotosUploadDB.h"
#include "google/GooglePhotosUploader.h"
#include "platform/Config.h"
#include "platform/SecretStore.h"

#include "support/FakePhotoLibrary.h"

#include "PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Keeps the run away from the user's own preferences and data.
void useFoldersIn(const QString &root) {
    // HOME and the XDG folders point into root, so the configuration, data and secrets written
    // below all land in the temporary folder.
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    // The environment is set before QCoreApplication exists, so Qt resolves its standard locations
    // from these values.
    useFoldersIn(home.path());
    QCoreApplication app(argc, argv);
    const double sizeGB = argc > 1 ? QByteArray(argv[1]).toDouble() : 2.0;
    // The size is given in binary gigabytes, so the default 2 becomes 2 × 1073741824 = 2147483648
    // bytes.
    const qint64 size = qint64(sizeGB * 1073741824.0);

    QDir(home.path()).mkpath(QStringLiteral("export/2020/01"));
    QFile big(home.filePath(QStringLiteral("export/2020/01/IMG_0001.MOV")));
    // Resizing a new, empty file extends it without writing any data. A failure to open or to
    // extend the file ends the run with status 1.
    if (!big.open(QIODevice::WriteOnly) || !big.resize(size)) {
        std::fprintf(stderr, "cannot make a %.1f GB file\n", sizeGB);
        return 1;
    }
    big.close();

    UploadSink sink;
    // The Google Photos API base URL is pointed at the sink's local port.
    Config::setOverride(QStringLiteral("ov.googlePhotosApiURL"),
                        QStringLiteral("http://127.0.0.1:%1").arg(sink.serverPort()));
    // With the FileOnly backend, the secrets live only in the file inside the temporary folder.
    SecretStore secrets({.fallbackPath = home.filePath(QStringLiteral("secrets.json")),
                         .backend = SecretStore::Backend::FileOnly});
    secrets.write(GoogleOAuthManager::accessTokenKey, QStringLiteral("token"));
    GoogleOAuthManager oauth(secrets);
    // The OAuth manager gets an access token whose expiry lies a day ahead of now.
    oauth.setTokenExpiry(QDateTime::currentDateTimeUtc().addDays(1));
    FakePhotoLibrary library;
    GooglePhotosUploadDB db(home.filePath(QStringLiteral("google-uploads.json")));
    OrvaneViewModel engine(EngineServices{.library = &library, .googleUploadDB = &db, .googleOAuth = &oauth});

    const double before = peakMemoryMB();
    QElapsedTimer timer;
    timer.start();
    GooglePhotosUploader uploader(db);
    // QCoro::waitFor runs the upload coroutine to completion. Progress is ignored, log lines go to
    // the engine, and cancellation is read from the engine.
    const UploadOutcome outcome = QCoro::waitFor(uploader.uploadFolder(
        home.filePath(QStringLiteral("export")), {}, oauth, [](qint64, qint64, qint64, const QString &) {},
        [&engine](const QString &text, LogColour colour) { engine.appendLog(text, colour); },
        [&engine] { return engine.isCancelled(); }));
    const double seconds = timer.elapsed() / 1000.0;

    std::printf("uploaded %lld file(s), %lld failed; server received %lld of %lld bytes\n",
                qint64(outcome.uploaded), qint64(outcome.failed), sink.uploadedBytes, size);
    // Throughput is given in binary megabytes per second. For example, 2147483648 bytes in 10 s
    // gives 2048 / 10 = 204.8 MB/s.
    std::printf("time %.1f s (%.0f MB/s)\n", seconds, size / 1048576.0 / seconds);
    std::printf("peak memory (VmHWM): %.1f MB before the upload, %.1f MB after\n", before, peakMemoryMB());
    // Success requires exactly one uploaded file and the sink receiving every byte of it.
    return outcome.uploaded == 1 && sink.uploadedBytes == size ? 0 : 1;
}
