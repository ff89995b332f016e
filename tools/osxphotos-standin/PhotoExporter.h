#pragma once

#include "ExportReport.h"
#include "ExportStateDb.h"
#include "SourcePhoto.h"
#include "platform/Error.h"

#include <QList>
#include <QString>

// Counts for the summary line: photos, and files by what happened to them.
struct ExportTotals {
    int photos = 0;
    int exported = 0; // new files only, as osxphotos counts them
    int updated = 0;
    int skipped = 0;
    int missing = 0;
    int errors = 0;
};

// Exports photos one at a time with --update semantics: prints the per-photo and
// per-file lines, records each file in the export database around its copy and
// appends the photo's rows to the report when it is done.
class PhotoExporter {
public:
    // `destination` is the resolved DEST.
    PhotoExporter(QString destination, ExportStateDb &db, ExportReport &report);

    // Exports the main original and the RAW of a pair. A file that cannot be copied
    // is an error row and the run goes on; a failure here (database, report, folder)
    // or Ctrl-C ends the run.
    Status exportPhoto(const SourcePhoto &photo, int number, int count);

    const ExportTotals &totals() const { return m_totals; }

private:
    // What happened to each file of the photo being exported.
    struct PhotoFiles {
        QString datetime;
        QList<ReportRow> rows;
        QStringList newFiles;
        QStringList updatedFiles;
        QStringList skippedFiles;
    };

    Status exportFile(const SourcePhoto &photo, const QString &source, const QString &relativePath,
                      bool isRaw, PhotoFiles &files);
    QString absolute(const QString &relativePath) const;

    QString m_destination;
    ExportStateDb &m_db;
    ExportReport &m_report;
    ExportTotals m_totals;
};
