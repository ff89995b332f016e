#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

// One file of an asset on the drive, with the digest of its bytes taken when it was
// recorded (empty when none was taken).
struct RecordFile {
    QString path;
    qint64 fileSize = 0;
    QString sha256;

    bool operator==(const RecordFile &) const = default;
};

// One record as the export databases store it. Only the drive database keeps `path`,
// `files` and `library`; the later ones are additive, so readers that know only `path`
// still read the file.
struct RecordFields {
    QString uuid;
    qint64 fileSize = 0;
    QDateTime date;
    QString path;
    QList<RecordFile> files = {};
    // The identity of the Photos library the asset was exported from; empty when unknown.
    QString library = {};
    // The archive the files went to: its id and its folder at the time; empty when unknown.
    QString archiveId = {};
    QString archiveRoot = {};
};

// Which members a database's records carry besides "uuid" and "fileSize".
struct RecordLayout {
    QLatin1String dateKey;
    bool keepsPath = false; // "path", "files", "library" and "archive"
};

// The stored form: one compact JSON object whose members are keyed by uuid. Dates are
// ISO 8601 UTC with whole seconds ("2025-03-14T09:26:53Z"); any other form makes the
// whole text unreadable, as does a missing or mistyped member.
namespace JsonRecordCodec {

QByteArray encode(const QList<RecordFields> &records, const RecordLayout &layout);
std::optional<QHash<QString, RecordFields>> decode(const QByteArray &data, const RecordLayout &layout);

QString formatTimestamp(const QDateTime &moment);
std::optional<QDateTime> parseTimestamp(const QString &text);
// Now in UTC, cut to the whole second, so a record in memory equals its stored form.
QDateTime currentTimestamp();

} // namespace JsonRecordCodec
