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

// One entry in its stored form (the date as seconds since 2001-01-01 UTC).
QJsonObject encodeArchiveRun(const ArchiveRun &run);
// The stored form: a JSON array of those objects.
QByteArray encodeHistory(const QList<ArchiveRun> &runs);
// Empty when the data does not decode completely (every key of every entry is required).
std::optional<QList<ArchiveRun>> decodeHistory(const QByteArray &data);

Q_DECLARE_METATYPE(ArchiveRun)
