/*
 * Converts export records to and from one JSON object keyed by uuid. encode always writes uuid,
 * fileSize and the layout's date member. When the layout keeps paths, it adds only the optional
 * members that are non-empty. decode parses the text and checks every member through decodeRecord
 * and decodeFile, rejecting the whole text on any malformed one. Timestamps use UTC with whole
 * seconds on both sides, so a value from currentTimestamp survives a save and reload unchanged.
 */
#include "platform/JsonRecordCodec.h"

#include "platform/JsonInteger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace {

const QString uuidKey = QStringLiteral("uuid");
const QString fileSizeKey = QStringLiteral("fileSize");
const QString pathKey = QStringLiteral("path");
const QString filesKey = QStringLiteral("files");
const QString sha256Key = QStringLiteral("sha256");
const QString libraryKey = QStringLiteral("library");
const QString archiveKey = QStringLiteral("archive");
const QString idKey = QStringLiteral("id");
const QString rootKey = QStringLiteral("root");

std::optional<RecordFile> decodeFile(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value(pathKey);
    const std::optional<qint64> fileSize = jsonInteger(object.value(fileSizeKey));
    const QJsonValue sha256 = object.value(sha256Key);
    // A missing sha256 reads as an empty string, which matches encodeFiles leaving an empty digest
    // out. A sha256 of any other type rejects the file.
    if (!path.isString() || !fileSize || !(sha256.isString() || sha256.isUndefined()))
        return std::nullopt;
    return RecordFile{path.toString(), *fileSize, sha256.toString()};
}

std::optional<QList<RecordFile>> decodeFiles(const QJsonValue &value) {
    if (!value.isArray())
        return std::nullopt;
    QList<RecordFile> files;
    for (const QJsonValue &item : value.toArray()) {
        std::optional<RecordFile> file = decodeFile(item);
        // One bad entry rejects the list and, through decodeRecord, the whole text.
        if (!file)
            return std::nullopt;
        files.append(std::move(*file));
    }
    return files;
}

QJsonArray encodeFiles(const QList<RecordFile> &files) {
    QJsonArray array;
    for (const RecordFile &file : files) {
        QJsonObject object{{pathKey, file.path}, {fileSizeKey, file.fileSize}};
        if (!file.sha256.isEmpty())
            object.insert(sha256Key, file.sha256);
        array.append(object);
    }
    return array;
}

std::optional<RecordFields> decodeRecord(const QJsonValue &value, const RecordLayout &layout) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue uuid = object.value(uuidKey);
    const std::optional<qint64> fileSize = jsonInteger(object.value(fileSizeKey));
    const QJsonValue date = object.value(layout.dateKey);
    // jsonInteger rejects fractions, so a fileSize of 12.5 fails here just as a missing uuid or
    // date does.
    if (!uuid.isString() || !fileSize || !date.isString())
        return std::nullopt;
    const std::optional<QDateTime> moment = JsonRecordCodec::parseTimestamp(date.toString());
    if (!moment)
        return std::nullopt;
    RecordFields fields{uuid.toString(), *fileSize, *moment, {}, {}};
    // Optional members are looked at only when the layout keeps paths; otherwise they are ignored
    // even if present. When present, each must have the right type.
    if (layout.keepsPath && object.contains(pathKey)) {
        const QJsonValue path = object.value(pathKey);
        if (!path.isString())
            return std::nullopt;
        fields.path = path.toString();
    }
    if (layout.keepsPath && object.contains(filesKey)) {
        std::optional<QList<RecordFile>> files = decodeFiles(object.value(filesKey));
        if (!files)
            return std::nullopt;
        fields.files = std::move(*files);
    }
    if (layout.keepsPath && object.contains(libraryKey)) {
        const QJsonValue library = object.value(libraryKey);
        if (!library.isString())
            return std::nullopt;
        fields.library = library.toString();
    }
    if (layout.keepsPath && object.contains(archiveKey)) {
        // A non-object archive becomes an empty object, whose missing id then fails the string
        // check and rejects the record.
        const QJsonObject archive = object.value(archiveKey).toObject();
        const QJsonValue id = archive.value(idKey);
        const QJsonValue root = archive.value(rootKey);
        if (!id.isString() || !root.isString())
            return std::nullopt;
        fields.archiveId = id.toString();
        fields.archiveRoot = root.toString();
    }
    return fields;
}

} // namespace

namespace JsonRecordCodec {

QByteArray encode(const QList<RecordFields> &records, const RecordLayout &layout) {
    QJsonObject top;
    for (const RecordFields &fields : records) {
        QJsonObject object{{uuidKey, fields.uuid},
                           {fileSizeKey, fields.fileSize},
                           {layout.dateKey, formatTimestamp(fields.date)}};
        // Empty optional fields are left out rather than written as empty strings, and decode then
        // leaves those fields empty.
        if (layout.keepsPath && !fields.path.isEmpty())
            object.insert(pathKey, fields.path);
        if (layout.keepsPath && !fields.files.isEmpty())
            object.insert(filesKey, encodeFiles(fields.files));
        if (layout.keepsPath && !fields.library.isEmpty())
            object.insert(libraryKey, fields.library);
        if (layout.keepsPath && !fields.archiveId.isEmpty())
            object.insert(archiveKey, QJsonObject{{idKey, fields.archiveId}, {rootKey, fields.archiveRoot}});
        // Records are keyed by uuid, so two records sharing a uuid leave only the later one in the
        // text.
        top.insert(fields.uuid, object);
    }
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

std::optional<QHash<QString, RecordFields>> decode(const QByteArray &data, const RecordLayout &layout) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Text that is not JSON, or whose top level is not an object, gives nothing; an empty object
    // gives an empty hash.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
    QHash<QString, RecordFields> records;
    records.reserve(top.size());
    for (auto it = top.constBegin(); it != top.constEnd(); ++it) {
        // Every member must decode, or the whole text is rejected; JsonRecordFile then tries to
        // recover the records member by member.
        std::optional<RecordFields> fields = decodeRecord(it.value(), layout);
        // A record filed under another asset's key cannot prove anything about either.
        if (!fields || fields->uuid != it.key())
            return std::nullopt;
        records.insert(it.key(), std::move(*fields));
    }
    return records;
}

QString formatTimestamp(const QDateTime &moment) {
    // Converted to UTC first so a local time prints as its UTC instant. The format has no
    // fraction, so 09:26:53.780 UTC is written as 09:26:53Z.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseTimestamp(const QString &text) {
    // The pattern admits only the exact form formatTimestamp writes; Qt::ISODate alone would also
    // take offsets or fractional seconds.
    static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    // The pattern still lets through values such as month 13 or hour 25, which fromString turns
    // into an invalid result.
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

QDateTime currentTimestamp() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Dropping the milliseconds, so 12:00:00.437 becomes 12:00:00.000, makes the value equal what
    // parseTimestamp returns after a save.
    return now.addMSecs(-now.time().msec());
}

} // namespace JsonRecordCodec
