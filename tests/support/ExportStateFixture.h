#pragma once

#include "platform/SqliteDatabase.h"

#include <QList>
#include <QString>

// A minimal export state database as osxphotos leaves it after a stop: WAL mode,
// the rows still in the -wal file for as long as the returned writer stays open.
struct ExportStateRow {
    QString normalizedPath;
    QString path;
    QString uuid;
};

Result<SqliteDatabase> writeExportState(const QString &databasePath, const QList<ExportStateRow> &rows);
