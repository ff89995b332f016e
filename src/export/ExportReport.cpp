/*
 * Reads the JSON array osxphotos writes as its report into plain rows. The whole file is parsed
 * first. If that fails, the text is cut after its last complete top-level element and closed, then
 * parsed again, so a report left by a stopped run still yields the rows it finished. Elements that
 * are not objects are ignored. Missing keys leave a row's defaults in place.
 */
#include "export/ExportReport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// The array's text up to the end of its last complete element, closed with "]".
// The tool writes "[" first and appends each photo's rows as it goes; a stopped
// run leaves no "]", and may leave ",\n" or a partial row behind.
QByteArray closedAfterLastCompleteRow(const QByteArray &text) {
    // Tracks bracket depth outside strings; depth 1 is inside the outer array, so a closer that
    // brings it back to 1 ends one element. For [{"a":1},{"b": the "}" at index 7 gives
    // lastComplete 8 and the result [{"a":1}].
    qsizetype lastComplete = -1;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 1)
                lastComplete = i + 1;
        }
    }
    if (lastComplete < 0)
        return text.trimmed().startsWith('[') ? QByteArrayLiteral("[]") : QByteArray();
    return text.first(lastComplete) + ']';
}

std::optional<QJsonArray> parseArray(const QByteArray &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

bool isSet(const QJsonValue &value) {
    // True for a true boolean or a non-empty string; null, absent, false, numbers and "" all count
    // as no error.
    return value.isBool() ? value.toBool() : value.isString() && !value.toString().isEmpty();
}

ExportReportRow rowFrom(const QJsonObject &object) {
    ExportReportRow row;
    row.filename = object.value(QLatin1String("filename")).toString();
    if (const QJsonValue uuid = object.value(QLatin1String("uuid")); uuid.isString())
        row.uuid = uuid.toString();
    if (const QJsonValue size = object.value(QLatin1String("filesize")); size.isDouble())
        row.fileSize = size.toInteger();
    row.exported = object.value(QLatin1String("exported")).toBool();
    row.skipped = object.value(QLatin1String("skipped")).toBool();
    row.missing = object.value(QLatin1String("missing")).toBool();
    row.error = isSet(object.value(QLatin1String("error")));
    return row;
}

} // namespace

std::optional<QList<ExportReportRow>> readExportReport(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    std::optional<QJsonArray> array = parseArray(text);
    // Only a file that fails to parse whole goes through the cut, so a complete report is read
    // unchanged.
    if (!array)
        array = parseArray(closedAfterLastCompleteRow(text));
    if (!array)
        return std::nullopt;
    QList<ExportReportRow> rows;
    for (const QJsonValue &value : *array) {
        if (value.isObject())
            rows.append(rowFrom(value.toObject()));
    }
    return rows;
}
