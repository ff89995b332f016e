/*
 * Produces the JSON printed by the headless commands. Small results are built as a QJsonObject and
 * printed indented. The scan result, which can hold very many identifiers, is written by hand into
 * one byte buffer with its own string escaper; only its stats part goes through QJsonDocument.
 * Both paths end in write, which puts the bytes on standard output and flushes them.
 */
#include "cli/JsonOutput.h"

#include <QJsonDocument>

#include <cstdio>

namespace JsonOutput {

QJsonValue date(const std::optional<QDateTime> &date) {
    // A missing date and an invalid one both become null; valid dates are written in UTC ISO form.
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

// A JSON string, written straight into `text`: quotes, backslashes and control
// characters escaped, everything else as UTF-8 (an unpaired surrogate as U+FFFD).
void appendString(QByteArray &text, QStringView value) {
    static constexpr char hex[] = "0123456789abcdef";
    const qsizetype start = text.size();
    // At most six bytes per UTF-16 unit (an escape), plus the quotes.
    text.resize(start + value.size() * 6 + 2);
    char *out = text.data() + start;
    *out++ = '"';
    for (qsizetype i = 0; i < value.size(); ++i) {
        char32_t code = value[i].unicode();
        if (code < 0x80) {
            if (code < 0x20) {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hex[code >> 4];
                *out++ = hex[code & 0xf];
                continue;
            }
            if (code == '"' || code == '\\')
                *out++ = '\\';
            *out++ = char(code);
            continue;
        }
        // A high surrogate followed by a low one becomes one code point, and both units are
        // consumed. A lone surrogate of either kind becomes U+FFFD.
        if (QChar::isHighSurrogate(code) && i + 1 < value.size() && value[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(char16_t(code), value[++i].unicode());
        else if (QChar::isSurrogate(code))
            code = QChar::ReplacementCharacter;
        // Two bytes below 0x800, three below 0x10000, four above; the last byte, shared by all
        // three forms, carries the low six bits. For example, é (0xE9) gives 0xC3 0xA9.
        if (code < 0x800) {
            *out++ = char(0xc0 | (code >> 6));
        } else if (code < 0x10000) {
            *out++ = char(0xe0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3f));
        } else {
            *out++ = char(0xf0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3f));
            *out++ = char(0x80 | ((code >> 6) & 0x3f));
        }
        *out++ = char(0x80 | (code & 0x3f));
    }
    *out++ = '"';
    // Shrinks the buffer to the bytes actually written.
    text.resize(out - text.constData());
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
        // Eligible assets without a recorded size are left out of the object rather than written
        // as null.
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
    // An estimate of 160 bytes per sized asset plus room for the rest; appendString still grows
    // the buffer as needed.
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
    // The stats object is compact, unlike the indented documents that print writes.
    text += QJsonDocument(stats(engine.stats())).toJson(QJsonDocument::Compact);
    text += "\n}\n";
    return text;
}

// The stored form, with the date written for people.
QJsonObject archiveRun(const ArchiveRun &run) {
    // The date field from encodeArchiveRun is replaced by the UTC ISO form, or by null when the
    // date is invalid.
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
