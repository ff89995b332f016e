#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One file of one photo in the report; the members osxphotos 0.67.10 writes that
// this exporter can set. Everything else is written as false or "".
struct ReportRow {
    QString datetime; // local time the photo's processing began, ISO form
    QString filename; // absolute path under the resolved destination
    bool exported = false;
    bool isNew = false;
    bool updated = false;
    bool skipped = false;
    bool missing = false;
    QString error;
};

// The row as json.dumps(row, indent=4) renders it.
QByteArray reportRowJson(const ReportRow &row);

// The --report file: a JSON array opened at start, grown photo by photo with
// unbuffered writes, and closed with "]" only at the end, so a killed run leaves
// every finished photo readable once "]" is appended.
class ExportReport {
public:
    ExportReport() = default;
    ExportReport(const ExportReport &) = delete;
    ExportReport &operator=(const ExportReport &) = delete;
    ~ExportReport();

    Status open(const QString &path);
    Status append(const QList<ReportRow> &rows);
    Status close();
    bool isOpen() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_hasRows = false;
};
