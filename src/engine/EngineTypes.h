#pragma once

#include "export/EngineStatus.h"
#include "platform/AssetUUID.h"
#include "platform/ByteUnits.h"
#include "platform/LogLine.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>

namespace Engine {
Q_NAMESPACE

enum class AppPhase { Idle, Scanning, Ready, Running, Done };
Q_ENUM_NS(AppPhase)

enum class ExportDestination { LocalFolder, GooglePhotos };
Q_ENUM_NS(ExportDestination)

} // namespace Engine

using Engine::AppPhase;
using Engine::ExportDestination;

// Stored and compared as "localFolder" / "googlePhotos".
QString exportDestinationText(ExportDestination destination);
std::optional<ExportDestination> exportDestinationFromText(const QString &text);

struct LibraryStats {
    qint64 total = 0;
    qint64 totalPhotos = 0;
    qint64 totalVideos = 0;
    qint64 tooRecent = 0;
    qint64 favourited = 0;
    qint64 inAlbum = 0;
    qint64 wrongType = 0;
    qint64 readyOriginals = 0;
    qint64 optimisedOnly = 0;
    double estimatedGB = 0;
    std::optional<QDateTime> oldest;
    std::optional<QDateTime> newest;
    ExportDestination exportDestination = ExportDestination::LocalFolder;

    bool operator==(const LibraryStats &) const = default;
};

// The archive rules as they stood when a scan, an export or a deletion started.
struct ScanSettings {
    QDateTime cutoffDate;
    bool skipFavourites = true;
    bool protectAllAlbums = true;
    QSet<QString> albumsToSkip;
    bool videosOnly = false;
    bool photosOnly = false;
    bool localOnly = false;
    // How the cutoff was chosen, in the history's words ("2 years", "before 2020-01-01").
    QString ageLabel = {};
};

struct AlbumInfo {
    QString id;
    QString title;
    bool operator==(const AlbumInfo &) const = default;
};
size_t qHash(const AlbumInfo &album, size_t seed = 0);

Q_DECLARE_METATYPE(LibraryStats)
Q_DECLARE_METATYPE(AlbumInfo)
