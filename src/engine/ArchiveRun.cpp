/*
 * Converts the archive history to and from a compact JSON array of entry objects, and picks which
 * entry vouches for a copied file. Encoding writes every member, adding destinationPath and
 * stopped only when they are set. Decoding goes through EntryReader, which lets every member be
 * read unconditionally and records any missing or mistyped one, so a single bad member voids its
 * entry and decodeHistory then rejects the whole history. Dates are stored as fractional seconds
 * from a fixed reference instant.
 */
#include "engine/ArchiveRun.h"

#include "platform/JsonInteger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Dates are stored as seconds since 2001-01-01T00:00:00Z.
constexpr qint64 referenceMSecsSinceEpoch = 978307200000;

double storedDate(const QDateTime &date) {
    // Dividing milliseconds by 1000 keeps millisecond precision as a fraction: a date 1.5 s after
    // the reference is stored as 1.5.
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceMSecsSinceEpoch) / 1000.0;
}

std::optional<QDateTime> dateFromStored(double seconds) {
    // Rounding back to whole milliseconds undoes the division, so a stored 1.5 returns as 1500 ms
    // after the reference.
    const double msecs = std::round(seconds * 1000.0);
    // Half the qint64 range leaves room to add the reference offset without overflow; NaN,
    // infinity or anything larger gives no date, which spoils the entry.
    constexpr double limit = static_cast<double>(std::numeric_limits<qint64>::max() / 2);
    if (!std::isfinite(msecs) || std::fabs(msecs) > limit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs) + referenceMSecsSinceEpoch, Qt::UTC);
}

std::optional<QUuid> uuidFromStored(const QString &text) {
    // Only the bare 8-4-4-4-12 hex form passes, with no braces; encodeArchiveRun writes exactly
    // that form, so stored ids read back.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

// Reads typed members of one entry; any missing or mistyped member spoils the entry.
class EntryReader {
public:
    // Takes a copy of the object; each accessor returns a usable default even after a failure, so
    // the caller checks ok() once at the end.
    explicit EntryReader(QJsonObject object)
        : m_object(std::move(object)) {}

    bool ok() const { return m_ok; }

    QString string(const QString &key) {
        const QJsonValue value = m_object.value(key);
        // m_ok only ever moves from true to false, so one failure survives every later successful
        // read.
        m_ok = m_ok && value.isString();
        return value.toString();
    }
    qint64 integer(const QString &key) {
        const std::optional<qint64> value = jsonInteger(m_object.value(key));
        m_ok = m_ok && value.has_value();
        // The 0 is only a placeholder; an entry with a missing or non-integer member is discarded
        // anyway.
        return value.value_or(0);
    }
    double number(const QString &key) {
        const QJsonValue value = m_object.value(key);
        m_ok = m_ok && value.isDouble();
        return value.toDouble();
    }
    bool boolean(const QString &key) {
        const QJsonValue value = m_object.value(key);
        m_ok = m_ok && value.isBool();
        return value.toBool();
    }
    // Turns a parser's optional into a plain value, failing the entry when the parser returned
    // nothing.
    template <typename T> T required(std::optional<T> value) {
        m_ok = m_ok && value.has_value();
        return value.value_or(T{});
    }

private:
    QJsonObject m_object;
    bool m_ok = true;
};

std::optional<ArchiveRun> decodeRun(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    EntryReader read(value.toObject());
    ArchiveRun run;
    // A missing id reads as an empty string, which fails both the string check and the shape
    // check.
    run.id = read.required(uuidFromStored(read.string(QStringLiteral("id"))));
    run.date = read.required(dateFromStored(read.number(QStringLiteral("date"))));
    run.exported = read.integer(QStringLiteral("exported"));
    run.alreadyOnSSD = read.integer(QStringLiteral("alreadyOnSSD"));
    run.deleted = read.integer(QStringLiteral("deleted"));
    run.errors = read.integer(QStringLiteral("errors"));
    run.destination = read.string(QStringLiteral("destination"));
    // Read outside EntryReader on purpose: a missing or non-string destinationPath leaves it empty
    // instead of spoiling entries written before it was kept.
    if (const QJsonValue path = value.toObject().value(QStringLiteral("destinationPath")); path.isString())
        run.destinationPath = path.toString();
    // Likewise optional: absent or not a boolean means the run was not stopped.
    run.stopped = value.toObject().value(QStringLiteral("stopped")).toBool(false);
    run.estimatedGB = read.number(QStringLiteral("estimatedGB"));
    run.videosOnly = read.boolean(QStringLiteral("videosOnly"));
    run.photosOnly = read.boolean(QStringLiteral("photosOnly"));
    run.localOnly = read.boolean(QStringLiteral("localOnly"));
    run.ageLabel = read.string(QStringLiteral("ageLabel"));
    run.skipFavourites = read.boolean(QStringLiteral("skipFavourites"));
    run.protectAllAlbums = read.boolean(QStringLiteral("protectAllAlbums"));
    run.exportDestination =
        read.required(exportDestinationFromText(read.string(QStringLiteral("exportDestination"))));
    // One check after all reads: any failed member, however early, drops the entry.
    if (!read.ok())
        return std::nullopt;
    return run;
}

} // namespace

qsizetype entryOfArchive(const QList<ArchiveRun> &runs, const QString &copyPath) {
    // Legacy entries without a stored path match by folder name: for "/Volumes/A/Photos/x.jpg" the
    // folders are "", "Volumes", "A" and "Photos", so a run named "Photos" holds it.
    const auto holds = [&copyPath](const ArchiveRun &run) {
        if (run.exportDestination != ExportDestination::LocalFolder)
            return false;
        if (!run.destinationPath.isEmpty())
            return copyPath.startsWith(run.destinationPath + QLatin1Char('/'));
        QStringList folders = copyPath.split(QLatin1Char('/'));
        folders.removeLast(); // the file's own name
        return folders.contains(run.destination);
    };
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const ArchiveRun &run = runs.at(i);
        // An empty path asks for a Google Photos run; scanning from the front returns the first
        // match.
        if (copyPath.isEmpty() ? run.exportDestination == ExportDestination::GooglePhotos : holds(run))
            return i;
    }
    // No match falls back to the first entry; only an empty history gives -1.
    return runs.isEmpty() ? -1 : 0;
}

QJsonObject encodeArchiveRun(const ArchiveRun &run) {
    // The id is written uppercase without braces so uuidFromStored's shape check accepts it on
    // reading.
    QJsonObject object{
        {QStringLiteral("id"), run.id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("date"), storedDate(run.date)},
        {QStringLiteral("exported"), run.exported},
        {QStringLiteral("alreadyOnSSD"), run.alreadyOnSSD},
        {QStringLiteral("deleted"), run.deleted},
        {QStringLiteral("errors"), run.errors},
        {QStringLiteral("destination"), run.destination},
        {QStringLiteral("estimatedGB"), run.estimatedGB},
        {QStringLiteral("videosOnly"), run.videosOnly},
        {QStringLiteral("photosOnly"), run.photosOnly},
        {QStringLiteral("localOnly"), run.localOnly},
        {QStringLiteral("ageLabel"), run.ageLabel},
        {QStringLiteral("skipFavourites"), run.skipFavourites},
        {QStringLiteral("protectAllAlbums"), run.protectAllAlbums},
        {QStringLiteral("exportDestination"), exportDestinationText(run.exportDestination)},
    };
    // Left out when empty or false, so entries without them look like ones written before these
    // members existed.
    if (!run.destinationPath.isEmpty())
        object.insert(QStringLiteral("destinationPath"), run.destinationPath);
    if (run.stopped)
        object.insert(QStringLiteral("stopped"), true);
    return object;
}

QByteArray encodeHistory(const QList<ArchiveRun> &runs) {
    QJsonArray array;
    for (const ArchiveRun &run : runs)
        array.append(encodeArchiveRun(run));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A parse error, a non-array document or any undecodable entry yields nullopt rather than a
// partial history; an empty array decodes to an empty list.
std::optional<QList<ArchiveRun>> decodeHistory(const QByteArray &data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<ArchiveRun> runs;
    for (const QJsonValue &value : document.array()) {
        std::optional<ArchiveRun> run = decodeRun(value);
        if (!run)
            return std::nullopt;
        runs.append(std::move(*run));
    }
    return runs;
}
