#pragma once

#include "engine/EngineTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One entry of the archive history.
struct ArchiveRun {
    QUuid id;
    QDateTime date;
    qint64 exported = 0;
    qint64 alreadyOnSSD = 0;
    qint64 deleted = 0;
    qint64 errors = 0;
    QString destination;
    // The archive folder itself; empty for Google Photos and for entries written before
    // it was kept (stored only when known, so older readers still read the entry).
    QString destinationPath = {};
    // The run ended before its end (stopped, or the destination gone or full) after
    // archiving something; stored only when true.
    bool stopped = false;
    double estimatedGB = 0;
    bool videosOnly = false;
    bool photosOnly = false;
    bool localOnly = false;
    QString ageLabel;
    bool skipFavourites = true;
    bool protectAllAlbums = true;
    ExportDestination exportDestination = ExportDestination::LocalFolder;

    bool operator==(const ArchiveRun &) const = default;
};

// The newest entry (runs are newest first) of the archive that proves a deleted asset: the
// export to the folder holding `copyPath`, or, for an empty path, the newest Google Photos
// run. Entries written before folders were kept are known by the folder's name. The
// newest entry when none matches; -1 without entries.
qsizetype entryOfArchive(const QList<ArchiveRun> &runs, const QString &copyPath);

// One entry in its stored form (the date as seconds since 2001-01-01 UTC).
QJsonObject encodeArchiveRun(const ArchiveRun &run);
// The stored form: a JSON array of those objects.
QByteArray encodeHistory(const QList<ArchiveRun> &runs);
// Empty when the data does not decode completely (every key of every entry is required).
std::optional<QList<ArchiveRun>> decodeHistory(const QByteArray &data);

Q_DECLARE_METATYPE(ArchiveRun)
