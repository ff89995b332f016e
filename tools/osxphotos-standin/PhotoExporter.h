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
    PhotoExporter(QString destination, ExportStateDb &db, ExportReport &report, bool skipEdited);

    // Exports the main original, the RAW of a pair, then the rendering of an edit (unless
    // `skipEdited`). A file that cannot be copied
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

    // What a file of a photo is: its lines and its up-to-date check differ.
    enum class FileRole { Original, Raw, Edited };

    Status exportFile(const SourcePhoto &photo, const QString &source, const QString &relativePath,
                      FileRole role, PhotoFiles &files);
    Status exportEditedVersion(const SourcePhoto &photo, const QString &folder, const QString &name,
                               QList<ReportRow> &rows);
    static void printWritten(const PhotoFiles &files);
    QString absolute(const QString &relativePath) const;

    QString m_destination;
    ExportStateDb &m_db;
    ExportReport &m_report;
    ExportTotals m_totals;
    bool m_skipEdited = false;
};
