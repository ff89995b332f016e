#include "export/ReportTally.h"

#include "export/ExportStateLookup.h"
#include "export/MainOriginalFile.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// The tool reports paths under the destination with its symbolic links resolved.
class DestinationPaths {
public:
    explicit DestinationPaths(const QString &destination)
        : m_given(QDir::cleanPath(destination))
        , m_resolved(QFileInfo(destination).canonicalFilePath()) {}

    // The part below the destination, or empty when the path is not under it.
    QString relative(const QString &path) const {
        for (const QString &root : {m_resolved, m_given}) {
            if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
                return path.sliced(root.size() + 1);
        }
        return {};
    }

    QString underGiven(const QString &relativePath) const {
        return m_given + QLatin1Char('/') + relativePath;
    }

private:
    QString m_given;
    QString m_resolved;
};

} // namespace

ReportTally tallyReport(const QList<ExportReportRow> &rows, const ReportContext &context) {
    const DestinationPaths destination(context.destinationPath);
    std::unique_ptr<ExportStateLookup> exportState; // opened on first need
    ReportTally tally;
    for (const ExportReportRow &row : rows) {
        if (!row.exported && !row.skipped) {
            tally.counts.errors += row.error ? 1 : 0;
            continue;
        }
        const QString relative = destination.relative(row.filename);
        const QString path = relative.isEmpty() ? row.filename : destination.underGiven(relative);
        const qint64 size = row.fileSize ? *row.fileSize : QFileInfo(row.filename).size();
        if (row.exported) {
            ++tally.counts.exported;
            tally.counts.exportedBytes += size;
        } else {
            ++tally.counts.skipped;
        }

        std::optional<QString> uuid = row.uuid;
        if (!uuid && !relative.isEmpty()) {
            if (!exportState)
                exportState = std::make_unique<ExportStateLookup>(context.exportStatePath);
            uuid = exportState->assetFor(relative);
        }
        if (!uuid)
            continue;
        if (!path.isEmpty())
            tally.fileAssets.insert(path, *uuid);
        const std::optional<QString> original = context.mainOriginalName(*uuid);
        if (original && !path.isEmpty() && !isCopyOfOriginal(QFileInfo(path).fileName(), *original))
            continue;
        tally.records.append({*uuid, size, path});
    }
    return tally;
}
