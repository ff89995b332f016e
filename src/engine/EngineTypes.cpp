/*
 * Converts export destinations to and from their stored words, and hashes albums so they can sit
 * in sets.
 */
#include "engine/EngineTypes.h"

#include <QHashFunctions>

QString exportDestinationText(ExportDestination destination) {
    return destination == ExportDestination::GooglePhotos ? QStringLiteral("googlePhotos")
                                                          : QStringLiteral("localFolder");
}

std::optional<ExportDestination> exportDestinationFromText(const QString &text) {
    if (text == QLatin1String("localFolder"))
        return ExportDestination::LocalFolder;
    if (text == QLatin1String("googlePhotos"))
        return ExportDestination::GooglePhotos;
    // Any other text, empty or differently cased, yields no destination.
    return std::nullopt;
}

// Hashes id and title together, matching operator==, which compares both.
size_t qHash(const AlbumInfo &album, size_t seed) {
    return qHashMulti(seed, album.id, album.title);
}
