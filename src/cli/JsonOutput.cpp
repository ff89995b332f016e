#include "cli/JsonOutput.h"

#include <QJsonDocument>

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

namespace {

// A JSON string: quotes, backslashes and control characters escaped, the rest as UTF-8
// (appended in runs, since almost every identifier needs no escape at all).
void appendString(QByteArray &text, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    text += '"';
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto code = static_cast<unsigned char>(utf8[i]);
        if (code >= 0x20 && code != '"' && code != '\\')
            continue;
        text.append(utf8.constData() + runStart, i - runStart);
        runStart = i + 1;
        if (code < 0x20) {
            text += "\\u00";
            text += "0123456789abcdef"[code >> 4];
            text += "0123456789abcdef"[code & 0xf];
        } else {
            text += '\\';
            text += char(code);
        }
    }
    text.append(utf8.constData() + runStart, utf8.size() - runStart);
    text += '"';
}

void appendIdentifiers(QByteArray &text, const AssetList &assets) {
    text += '[';
    for (qsizetype i = 0; i < assets.size(); ++i) {
        if (i > 0)
            text += ',';
        appendString(text, assets.at(i).localIdentifier);
    }
    text += ']';
}

// In the order of the eligible list, so that the same library always reads the same.
void appendSizes(QByteArray &text, const AssetList &eligible, const SizeMap &sizes) {
    text += '{';
    bool first = true;
    for (const PhotoAsset &asset : eligible) {
        const auto size = sizes.constFind(asset.localIdentifier);
        if (size == sizes.cend())
            continue;
        if (!first)
            text += ',';
        first = false;
        appendString(text, size.key());
        text += ':';
        text += QByteArray::number(size.value());
    }
    text += '}';
}

void write(const QByteArray &text) {
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace

QByteArray scanResultText(const OrvaneViewModel &engine) {
    // Written directly: a quarter million identifiers and sizes through QJsonArray,
    // QJsonObject and QJsonDocument take as long as the scan itself.
    QByteArray text;
    text.reserve(qsizetype(engine.assetFileSizes.size()) * 160 + 4096);
    text += "{\n    \"cloud\": ";
    appendIdentifiers(text, engine.eligibleCloudAssets);
    text += ",\n    \"eligible\": ";
    appendIdentifiers(text, engine.eligibleAssets);
    text += ",\n    \"local\": ";
    appendIdentifiers(text, engine.eligibleLocalAssets);
    text += ",\n    \"sizes\": ";
    appendSizes(text, engine.eligibleAssets, engine.assetFileSizes);
    text += ",\n    \"stats\": ";
    text += QJsonDocument(stats(engine.stats())).toJson(QJsonDocument::Compact);
    text += "\n}\n";
    return text;
}

// The stored form, with the date written for people.
QJsonObject archiveRun(const ArchiveRun &run) {
    QJsonObject object = encodeArchiveRun(run);
    object.insert(QStringLiteral("date"), date(run.date));
    return object;
}

void print(const QJsonObject &object) {
    write(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void printScanResult(const OrvaneViewModel &engine) {
    write(scanResultText(engine));
}

} // namespace JsonOutput
