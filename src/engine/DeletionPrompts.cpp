/*
 * Builds the wording of the deletion confirmations; the Google-only message counts photos backed
 * up only in Google Photos and those with a drive copy, and asks about deleting their sum.
 */
#include "engine/DeletionPrompts.h"

namespace {
QString photos(qint64 count) {
    // A count of 1 gives "1 photo"; any other count, zero included, gives "photos".
    return QString::number(count) + (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
}
} // namespace

namespace DeletionPrompts {

QString confirmTitle(qint64 items) {
    return QStringLiteral("Delete %1 items from iCloud?").arg(items);
}

QString confirmMessage() {
    return QStringLiteral(
        "This will permanently remove these items from iCloud and your devices. They will remain "
        "on your export archive. This cannot be undone.");
}

QString googleOnlyTitle(qint64 googleOnly) {
    return photos(googleOnly) + QStringLiteral(" have no local backup");
}

QString googleOnlyMessage(qint64 googleOnly, qint64 hasSSD) {
    QString text =
        photos(googleOnly) + QStringLiteral(" only exist in Google Photos — there is no local SSD copy. "
                                            "If Google Photos becomes unavailable, these photos would be "
                                            "lost.");
    if (hasSSD >= 1)
        text += QStringLiteral("\n\n") + photos(hasSSD) +
                QStringLiteral(" have a verified SSD backup and are safe to delete.");
    // The total adds both groups: 3 Google-only and 5 with a drive copy give "all 8 items".
    text += QStringLiteral(
                "\n\nWould you like to delete all %1 items, or cancel and complete a local backup first?")
                .arg(hasSSD + googleOnly);
    return text;
}

} // namespace DeletionPrompts
