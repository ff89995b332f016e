// The export tool's JSON report as the run reads it, repair of a report cut short
// included. A well-formed report cut at any byte must read as the rows before the cut:
// never a row the whole report does not hold, never rows out of order.
#include "FuzzFiles.h"
#include "export/ExportReport.h"

#include <QJsonDocument>

#include <cstdlib>

namespace {

bool sameRow(const ExportReportRow &a, const ExportReportRow &b) {
    return a.filename == b.filename && a.uuid == b.uuid && a.fileSize == b.fileSize &&
           a.exported == b.exported && a.skipped == b.skipped && a.missing == b.missing && a.error == b.error;
}

bool isPrefix(const QList<ExportReportRow> &part, const QList<ExportReportRow> &whole) {
    if (part.size() > whole.size())
        return false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (!sameRow(part[i], whole[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text = fuzzBytes(data, size);
    const std::optional<QList<ExportReportRow>> rows =
        readExportReport(writeFuzzFile(QStringLiteral("report.json"), text));
    if (!rows || !QJsonDocument::fromJson(text).isArray())
        return 0;
    // A report the tool finished: every cut of it is one a stop could leave.
    for (qsizetype cut = text.size() - 1; cut >= 0; cut -= 1 + cut / 8) {
        const std::optional<QList<ExportReportRow>> partial =
            readExportReport(writeFuzzFile(QStringLiteral("cut.json"), text.first(cut)));
        if (partial && !isPrefix(*partial, *rows))
            std::abort();
    }
    return 0;
}
