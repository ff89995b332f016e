#include "cli/JsonOutput.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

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

namespace {

QJsonObject sizesObject(const SizeMap &sizes) {
    // A JSON object keeps its keys sorted: inserted in hash order, each key shifts the
    // ones after it (quadratic over a quarter million assets); in key order each goes last.
    QList<SizeMap::const_iterator> entries;
    entries.reserve(sizes.size());
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        entries.append(it);
    std::sort(entries.begin(), entries.end(),
              [](SizeMap::const_iterator a, SizeMap::const_iterator b) { return a.key() < b.key(); });
    QJsonObject object;
    for (const SizeMap::const_iterator &entry : std::as_const(entries))
        object.insert(entry.key(), entry.value());
    return object;
}

} // namespace

QJsonObject scanResult(const OrvaneViewModel &engine) {
    return {
        {QStringLiteral("stats"), stats(engine.stats())},
        {QStringLiteral("eligible"), identifiers(engine.eligibleAssets)},
        {QStringLiteral("local"), identifiers(engine.eligibleLocalAssets)},
        {QStringLiteral("cloud"), identifiers(engine.eligibleCloudAssets)},
        {QStringLiteral("sizes"), sizesObject(engine.assetFileSizes)},
    };
}

// The stored form, with the date written for people.
QJsonObject archiveRun(const ArchiveRun &run) {
    QJsonObject object = encodeArchiveRun(run);
    object.insert(QStringLiteral("date"), date(run.date));
    return object;
}

void print(const QJsonObject &object) {
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace JsonOutput
