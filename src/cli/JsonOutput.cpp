#include "cli/JsonOutput.h"

#include "cli/Console.h"

#include <QJsonDocument>

namespace JsonOutput {

QJsonValue date(const std::optional<QDateTime> &date) {
    if (!date || !date->isValid())
        return QJsonValue::Null;
    return date->toUTC().toString(Qt::ISODate);
}

QJsonObject stats(const LibraryStats &stats) {
    return {
        {QStringLiteral("total"), stats.total},
        {QStringLiteral("totalPhotos"), stats.totalPhotos},
        {QStringLiteral("totalVideos"), stats.totalVideos},
        {QStringLiteral("tooRecent"), stats.tooRecent},
        {QStringLiteral("favourited"), stats.favourited},
        {QStringLiteral("inAlbum"), stats.inAlbum},
        {QStringLiteral("wrongType"), stats.wrongType},
        {QStringLiteral("readyOriginals"), stats.readyOriginals},
        {QStringLiteral("optimisedOnly"), stats.optimisedOnly},
        {QStringLiteral("estimatedGB"), stats.estimatedGB},
        {QStringLiteral("oldest"), date(stats.oldest)},
        {QStringLiteral("newest"), date(stats.newest)},
        {QStringLiteral("exportDestination"), exportDestinationText(stats.exportDestination)},
    };
}

QJsonArray identifiers(const AssetList &assets) {
    QJsonArray list;
    for (const PhotoAsset &asset : assets)
        list.append(asset.localIdentifier);
    return list;
}

QJsonObject scanResult(const OrvaneViewModel &engine) {
    QJsonObject sizes;
    for (auto it = engine.assetFileSizes.cbegin(); it != engine.assetFileSizes.cend(); ++it)
        sizes.insert(it.key(), it.value());
    return {
        {QStringLiteral("stats"), stats(engine.stats())},
        {QStringLiteral("eligible"), identifiers(engine.eligibleAssets)},
        {QStringLiteral("local"), identifiers(engine.eligibleLocalAssets)},
        {QStringLiteral("cloud"), identifiers(engine.eligibleCloudAssets)},
        {QStringLiteral("sizes"), sizes},
    };
}

// The stored form, with the date written for people.
QJsonObject archiveRun(const ArchiveRun &run) {
    QJsonObject object = encodeArchiveRun(run);
    object.insert(QStringLiteral("date"), date(run.date));
    return object;
}

void print(const QJsonObject &object) {
    Console::out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

} // namespace JsonOutput
