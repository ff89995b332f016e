/*
 * Builds the one-line error for an export that finished without archiving everything, with one
 * form for a folder and one for Google Photos.
 */
#include "cli/ExportShortfall.h"

#include <QStringList>

QString exportShortfall(const ExportOutcome &outcome, bool toGooglePhotos) {
    if (!toGooglePhotos)
        return QStringLiteral(
                   "not everything was archived: %1 eligible asset(s) archived, %2 not archived, %3 error(s)")
            .arg(outcome.archived)
            .arg(outcome.notArchived)
            .arg(outcome.errors);
    // For example, 3 not exported and 2 failed uploads give "5 eligible asset(s) not in Google
    // Photos (3 not exported, 2 not uploaded)". When both are zero, only the tool's error count is
    // left to report.
    const qint64 missing = outcome.notArchived + outcome.uploadFailures;
    if (missing == 0)
        return QStringLiteral("not everything was archived: the export tool reported %1 error(s)")
            .arg(outcome.errors);
    QStringList reasons;
    if (outcome.notArchived >= 1)
        reasons.append(QStringLiteral("%1 not exported").arg(outcome.notArchived));
    if (outcome.uploadFailures >= 1)
        reasons.append(QStringLiteral("%1 not uploaded").arg(outcome.uploadFailures));
    return QStringLiteral("not everything was archived: %1 eligible asset(s) not in Google Photos (%2)")
        .arg(missing)
        .arg(reasons.join(QStringLiteral(", ")));
}
