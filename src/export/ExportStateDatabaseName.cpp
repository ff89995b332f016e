#include "export/ExportStateDatabaseName.h"

#include <QList>

#include <cstdint>

QString exportStateDatabaseFileName(const QString &destinationPath) {
    std::uint64_t hash = 5381;
    for (const char32_t scalar : destinationPath.toUcs4())
        hash = hash * 33 + scalar; // wraps, as intended
    // The magnitude of the hash read as a signed number; unsigned, so that the
    // most negative value has one too.
    const bool negative = static_cast<std::int64_t>(hash) < 0;
    const std::uint64_t magnitude = negative ? ~hash + 1 : hash;
    return QStringLiteral("exportdb-%1.db").arg(magnitude);
}

QString archiveExportStateDatabaseFileName(const QString &archiveId) {
    return QStringLiteral("exportdb-%1.db").arg(archiveId);
}

QString googleExportStateDatabaseFileName() {
    return QStringLiteral("exportdb-google.db");
}
