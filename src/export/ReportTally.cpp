#include "export/ReportTally.h"

#include "export/ExportStateLookup.h"
#include "export/MainOriginalFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
    QList<QString> assetOrder;
    QHash<QString, QList<RecordFile>> filesByAsset;
    QHash<QString, bool> written; // per asset: whether any of its files was written
    for (const ExportReportRow &row : rows) {
        if (row.missing) {
            ++tally.counts.missing;
            tally.missingFiles.append(row.filename);
            if (const QString relative = destination.relative(row.filename); !relative.isEmpty()) {
                if (!exportState)
                    exportState = std::make_unique<ExportStateLookup>(context.exportStatePath);
                if (const std::optional<QString> uuid = exportState->assetOfMissing(relative))
                    tally.assetsWithMissingFiles.insert(*uuid);
            }
            continue;
        }
        if (!row.exported && !row.skipped) {
            tally.counts.errors += row.error ? 1 : 0;
            continue;
        }
        const QString relative = destination.relative(row.filename);
        const QString path = relative.isEmpty() ? row.filename : destination.underGiven(relative);
        const qint64 size = row.fileSize ? *row.fileSize : QFileInfo(row.filename).size();
        if (row.exported) {
            tally.counts.exportedBytes += size;
            tally.writtenPaths.insert(path);
        }

        std::optional<QString> uuid = row.uuid;
        if (!uuid && !relative.isEmpty()) {
            if (!exportState)
                exportState = std::make_unique<ExportStateLookup>(context.exportStatePath);
            uuid = exportState->assetFor(relative);
        }
        // Counted by asset: written when any of its files was, up to date when all were. A
        // file of no known asset counts on its own.
        if (!uuid) {
            ++(row.exported ? tally.counts.exported : tally.counts.skipped);
            continue;
        }
        written[*uuid] = written.value(*uuid) || row.exported;
        if (path.isEmpty()) {
            // An older report form: the asset and its size, but no file to prove.
            tally.records.append({*uuid, size, {}});
            continue;
        }
        tally.fileAssets.insert(path, *uuid);
        if (!filesByAsset.contains(*uuid))
            assetOrder.append(*uuid);
        filesByAsset[*uuid].append({path, size, {}});
    }

    for (const bool any : std::as_const(written))
        ++(any ? tally.counts.exported : tally.counts.skipped);

    for (const QString &uuid : std::as_const(assetOrder)) {
        QList<RecordFile> files = filesByAsset.value(uuid);
        // The main original's copy goes first; without one nothing of the asset is proven.
        const std::optional<QString> original = context.mainOriginalName(uuid);
        const auto main = std::find_if(files.begin(), files.end(), [&](const RecordFile &file) {
            return !original || isCopyOfOriginal(QFileInfo(file.path).fileName(), *original);
        });
        if (main == files.end())
            continue;
        std::rotate(files.begin(), main, main + 1);
        tally.records.append({uuid, files.first().fileSize, files.first().path, files});
    }
    return tally;
}
