// Reads an archive back against its recorded digests, as deletion does before it deletes,
// beside a plain cold read of the same files (`cat` to /dev/null), caches dropped before
// each; then the whole archive check (`orvane verify`: the records, the sizes, the read-back
// and the walk for files no record names) over the same files. Then the read-back for one
// large file, to show memory stays flat whatever the sizes.
//
//     bench_verify [archive MB]      (default 2048, in files of 4 MB)

#include "PeakMemory.h"
#include "engine/ContentCheck.h"
#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/FileDigest.h"
#include "support/FakePhotoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <QCoro/QCoroTask>

#include <functional>

namespace {

constexpr qint64 fileSize = 4 << 20;

void dropCaches() {
    QProcess::execute(QStringLiteral("sync"), {});
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (drop.open(QIODevice::WriteOnly))
        drop.write("3\n");
}

// Files of distinct bytes, with their digests taken as an export would.
QList<FileToCheck> writeArchive(const QString &folder, qint64 totalBytes, qint64 eachBytes) {
    QList<FileToCheck> files;
    QByteArray block(1 << 20, 0);
    for (qint64 written = 0, n = 0; written < totalBytes; written += eachBytes, ++n) {
        const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(n, 5, 10, QLatin1Char('0'));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (qint64 i = 0; i < eachBytes; i += block.size()) {
            block.fill(char(n + i / block.size()));
            file.write(block.constData(), std::min<qint64>(block.size(), eachBytes - i));
        }
        file.close();
        files.append({path, eachBytes, *sha256OfFile(path)});
    }
    return files;
}

double catSeconds(const QList<FileToCheck> &files) {
    QStringList paths;
    for (const FileToCheck &file : files)
        paths.append(file.path);
    dropCaches();
    QElapsedTimer clock;
    clock.start();
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), paths);
    cat.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e9;
}

double checkSeconds(const QList<FileToCheck> &files, bool *allMatched) {
    dropCaches();
    QElapsedTimer clock;
    clock.start();
    const ContentCheckResult result = QCoro::waitFor(checkContents(
        files, [] { return false; }, [](const ContentCheckProgress &) {}));
    *allMatched = result.failures.isEmpty() && !result.stopped;
    return clock.nsecsElapsed() / 1e9;
}

// The engine's archive check over `folder`, whose files the records name.
double archiveCheckSeconds(OrvaneViewModel &engine, const QString &folder, bool *allMatched) {
    dropCaches();
    QElapsedTimer clock;
    clock.start();
    const ArchiveCheckResult result = QCoro::waitFor(engine.checkArchive(folder, false));
    *allMatched = result.allProven() && result.unrecorded.isEmpty();
    return clock.nsecsElapsed() / 1e9;
}

using Check = std::function<double(bool *)>;

void compare(QTextStream &out, const QString &what, const QList<FileToCheck> &files, qint64 bytes,
             const Check &timed) {
    // Alternating, so a drift in the disk's speed touches both sides alike.
    double cat = 0, check = 0;
    bool matched = true;
    constexpr int rounds = 3;
    for (int i = 0; i < rounds; ++i) {
        cat += catSeconds(files);
        check += timed(&matched);
    }
    cat /= rounds;
    check /= rounds;
    const double mb = double(bytes) / 1e6;
    out << QString::asprintf("%s: cat %.2f s (%.0f MB/s), check %.2f s (%.0f MB/s) = %.2f x cat's "
                             "throughput%s; peak memory so far %.0f MB\n",
                             qPrintable(what), cat, mb / cat, check, mb / check, cat / check,
                             matched ? "" : " (MISMATCH)", peakMemoryMB());
    out.flush();
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench-verify-XXXXXX"));
    // The engine's preferences and data go to the work folder, not the user's.
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(variable, work.filePath(QString::fromLatin1(variable)).toLocal8Bit());
    QCoreApplication app(argc, argv);
    const qint64 totalMB = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 2048;
    QTextStream out(stdout);

    const QString many = work.filePath(QStringLiteral("many"));
    QDir().mkpath(many);
    const QList<FileToCheck> files = writeArchive(many, totalMB << 20, fileSize);
    const auto readBack = [&files](bool *matched) {
        return checkSeconds(files, matched);
    };
    compare(out, QStringLiteral("read-back of %1 files of 4 MB").arg(files.size()), files, totalMB << 20,
            readBack);

    FakePhotoLibrary library;
    SSDExportDB records(work.filePath(QStringLiteral("ssd-exports.json")));
    GooglePhotosUploadDB uploads(work.filePath(QStringLiteral("google-uploads.json")));
    QList<SSDExportDB::Entry> entries;
    for (const FileToCheck &file : files)
        entries.append({QFileInfo(file.path).completeBaseName(),
                        file.size,
                        file.path,
                        {{file.path, file.size, file.sha256}}});
    records.recordExports(entries);
    OrvaneViewModel engine(
        EngineServices{.library = &library, .ssdExportDB = &records, .googleUploadDB = &uploads});
    const auto check = [&engine, &many](bool *matched) {
        return archiveCheckSeconds(engine, many, matched);
    };
    compare(out, QStringLiteral("archive check of %1 files of 4 MB").arg(files.size()), files, totalMB << 20,
            check);
    QDir(many).removeRecursively();

    const QString one = work.filePath(QStringLiteral("one"));
    QDir().mkpath(one);
    const QList<FileToCheck> large = writeArchive(one, totalMB << 20, totalMB << 20);
    const auto readLarge = [&large](bool *matched) {
        return checkSeconds(large, matched);
    };
    compare(out, QStringLiteral("read-back of one file of %1 MB").arg(totalMB), large, totalMB << 20,
            readLarge);
    return 0;
}
