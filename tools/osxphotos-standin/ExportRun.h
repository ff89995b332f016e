#pragma once

#include "CommandLine.h"
#include "ExportReport.h"
#include "ExportStateDb.h"

#include <QString>

#include <optional>

// One `osxphotos export` run, from the first line printed to the exit code, for a
// command line that passed its checks.
class ExportRun {
public:
    ExportRun(ExportCommand command, QString libraryPath, QString dataDirectory);

    int execute();

private:
    int exportPhotos();
    void printHeader() const;
    void printWarnings() const;
    // Ends the run the way osxphotos ends on an exception nothing caught.
    int crash(const QString &message);
    // Ends the run the way osxphotos ends on Ctrl-C.
    int abort();
    void closeReport();

    ExportCommand m_command;
    QString m_library;
    QString m_dataDirectory;
    QString m_destination; // resolved
    ExportReport m_report;
    std::optional<ExportStateDb> m_db;
    bool m_exportStarted = false;
};
