#pragma once

#include <QString>

// What a line printed by osxphotos means to a run.
//
// Only the tool's own words decide: the text before the first "/" of a line (the
// start of a path) with the tool's "❌️  " / "⚠️  " marker removed. The tool adds
// that marker to any line whose text mentions "error" or "warning", file names
// included, so neither a marker nor a word inside a path makes a line a failure.
enum class ToolLineKind {
    Unshown,      // progress chatter, or a line the log has no use for
    ExportedFile, // one file written to the destination (`path` tells which)
    Summary,      // the closing "Processed: …" figures
    Error,
    Warning,
    Notice, // standard error only: worth showing, not a failure
    // Standard error only: more about the failure announced before it (the message of a
    // crash, where the crash log went); shown, not counted again.
    ErrorDetail,
};

struct ToolLine {
    ToolLineKind kind = ToolLineKind::Unshown;
    // The exported file's path, in composed Unicode form, for ExportedFile.
    QString path;
};

ToolLine readStandardOutputLine(const QString &line);

// The tool's closing "Processed: …" figures said for a person: "Export tool: 56 files
// copied, 0 already there, 6 missing, 0 errors". Figures the line does not carry are
// left out; a line that is not such a summary comes back as it is.
QString summaryInWords(const QString &line);
// Unshown, Error or Notice.
ToolLineKind readStandardErrorLine(const QString &line);

// Standard error read in order: a crash announces itself on one line ("Something went
// wrong …"), then gives its message (which may say anything) and where it wrote its
// crash log, wrapped at 80 columns, and ends asking for a bug report.
class StandardErrorReader {
public:
    ToolLineKind read(const QString &line);

private:
    bool m_inCrash = false;
};
