#include "LibraryPhotos.h"

#include "platform/DeletionJournal.h"
#include "platform/PhotosDatabase.h"
#include "platform/UniformTypes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// ZAVALANCHEPICKTYPE bits of a burst's key frame (16) and of frames the user picked (8).
constexpr int burstPickedFlags = 16 | 8;

bool isUnpickedBurstFrame(const AssetRecord &asset) {
    return asset.isBurstMember() && asset.burstPickType != 0 && (asset.burstPickType & burstPickedFlags) == 0;
}

// osxphotos files a date it cannot represent (none, or past the year 9999) under 1970-01-01.
qint64 wallClock(const AssetRecord &asset) {
    const QDateTime &created = asset.creationDate;
    if (!created.isValid() || created.date().year() > 9999)
        return 0;
    return created.toSecsSinceEpoch() + asset.timeZoneOffset.value_or(0);
}

// Where Photos keeps an edit's full-size rendering, as osxphotos looks for it: a photo's is a
// JPEG unless the photo is a HEIC (Photos 6 and later); a video's is a movie.
EditedVersion editedVersion(const LibrarySnapshot &library, const AssetRecord &asset, int photosVersion) {
    const QString uti = asset.mainResource() ? asset.mainResource()->uti : QString();
    const bool video = asset.mediaType() == MediaType::Video;
    const QString suffix = video ? QStringLiteral("_2_0_a.mov")
                           : photosVersion != 5 && uti == QLatin1String("public.heic")
                               ? QStringLiteral("_1_201_a.heic")
                               : QStringLiteral("_1_201_a.jpeg");
    const QString path = library.bundlePath + QStringLiteral("/resources/renders/") + asset.uuid().left(1) +
                         QLatin1Char('/') + asset.uuid() + suffix;
    return EditedVersion{QFileInfo(path).isFile() ? path : QString(),
                         UniformTypes::preferredExtension(uti).toLower()};
}

SourcePhoto sourcePhoto(const LibrarySnapshot &library, const AssetRecord &asset, int photosVersion) {
    SourcePhoto photo;
    photo.uuid = asset.uuid();
    // osxphotos composes every name it reads from the database.
    photo.originalName = (asset.originalFilename.isEmpty() ? asset.fileName : asset.originalFilename)
                             .normalized(QString::NormalizationForm_C);
    photo.libraryFileName = asset.fileName.normalized(QString::NormalizationForm_C);
    photo.createdWallClock = wallClock(asset);
    // The database alone says whether an original is on this machine: one it calls
    // absent is missing, and so is its RAW, whatever lies on the disk.
    const ResourceRecord *main = asset.mainResource();
    const bool missing = !main || main->localAvailability != 1;
    if (!missing)
        photo.originalPath = library.originalFile(asset, *main).path;
    for (const ResourceRecord &resource : asset.resources) {
        if (resource.type != ResourceType::AlternatePhoto)
            continue;
        // osxphotos finds the RAW by looking for its file.
        QString path = missing ? QString() : library.originalFile(asset, resource).path;
        if (!QFileInfo(path).isFile())
            path.clear();
        // A missing RAW is named after its type where the database records one (Photos 5
        // and 6); later osxphotos knows the type only from the file, and guesses "raw".
        const QString extension = !path.isEmpty()     ? QFileInfo(path).suffix()
                                  : photosVersion < 7 ? resource.extension
                                                      : QString();
        photo.raw =
            RawOriginal{path, QLatin1Char('.') + (extension.isEmpty() ? QStringLiteral("raw") : extension)};
        break;
    }
    if (asset.hasAdjustments)
        photo.edited = editedVersion(library, asset, photosVersion);
    return photo;
}

} // namespace

Result<LibraryPhotos> loadLibraryPhotos(const QString &bundlePath, const QString &dataDirectory) {
    const Result<SnapshotPointer> snapshot = PhotosDatabase::load(bundlePath);
    if (!snapshot)
        return snapshot.error();
    const Result<QSet<QString>> deleted = DeletionJournal(dataDirectory, bundlePath).load();
    if (!deleted)
        return deleted.error();
    const LibrarySnapshot &library = **snapshot;
    LibraryPhotos result;
    result.photosVersion = library.modelVersion / 1000 - 8;
    result.tables = library.tables;
    for (const AssetRecord &asset : library.assets) {
        if (asset.isTrashed() || deleted->contains(asset.uuid()) || isUnpickedBurstFrame(asset))
            continue;
        result.photos.append(sourcePhoto(library, asset, result.photosVersion));
    }
    std::sort(result.photos.begin(), result.photos.end(),
              [](const SourcePhoto &a, const SourcePhoto &b) { return a.uuid < b.uuid; });
    return result;
}

QList<SourcePhoto> selectPhotos(const QList<SourcePhoto> &photos, const QStringList &fromFile,
                                const QStringList &given) {
    if (fromFile.isEmpty() && given.isEmpty())
        return photos;
    const QSet<QString> wanted =
        QSet<QString>(fromFile.begin(), fromFile.end()) + QSet<QString>(given.begin(), given.end());
    QList<SourcePhoto> selected;
    std::copy_if(photos.begin(), photos.end(), std::back_inserter(selected),
                 [&](const SourcePhoto &photo) { return wanted.contains(photo.uuid); });
    return selected;
}
