// The Photos library reader on a small library whose database has been damaged. The
// library is one the sample writer made once at start-up; each input is a list of
// byte patches (offset, bytes) applied to a fresh copy of its database, so the
// mutations land inside an otherwise valid file and reach the reader's queries, its
// rows and the property lists they hold. The original database is never touched.
#include "FuzzFiles.h"
#include "platform/PhotosDatabase.h"
#include "platform/PhotosDatabaseFiles.h"
#include "platform/SampleLibraryWriter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>

#include <cstdlib>

namespace {

QString bundle;
QByteArray pristineDatabase;

void require(bool condition) {
    if (!condition)
        std::abort();
}

// Every index the snapshot hands out points at a row it holds.
void checkSnapshot(const LibrarySnapshot &snapshot) {
    for (const qint32 row : snapshot.libraryOrder)
        require(row >= 0 && row < snapshot.assets.size());
    for (const AssetRecord &asset : snapshot.assets) {
        for (const qsizetype album : asset.albums)
            require(album >= 0 && album < snapshot.albums.size());
        for (const ResourceRecord &resource : asset.resources)
            snapshot.resourceFilename(asset, resource);
        snapshot.originalFiles(asset);
        require(snapshot.assetByPk(asset.pk) != nullptr);
        snapshot.assetByLocalIdentifier(asset.localIdentifier);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    bundle = fuzzFolder() + QStringLiteral("/Fuzz.photoslibrary");
    SampleLibraryOptions options;
    options.assetCount = 24;
    options.withFiles = false;
    require(writeSampleLibrary(bundle, options).ok());
    QFile database(PhotosDatabaseFiles::databasePath(bundle));
    require(database.open(QIODevice::ReadOnly));
    pristineDatabase = database.readAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    QByteArray damaged = pristineDatabase;
    while (input.remaining_bytes() > 0) {
        const qsizetype at = input.ConsumeIntegralInRange<qsizetype>(0, damaged.size() - 1);
        const std::string bytes = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<size_t>(1, 16));
        damaged.replace(at, qMin(qsizetype(bytes.size()), damaged.size() - at), bytes.data(),
                        qMin(qsizetype(bytes.size()), damaged.size() - at));
    }
    QFile database(PhotosDatabaseFiles::databasePath(bundle));
    require(database.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            database.write(damaged) == damaged.size());
    database.close();

    const Result<SnapshotPointer> snapshot = PhotosDatabase::load(bundle);
    if (snapshot)
        checkSnapshot(*snapshot.value());
    return 0;
}
