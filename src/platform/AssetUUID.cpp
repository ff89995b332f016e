/*
 * Cuts a local identifier at its first slash: "ABC/L0/001" gives "ABC", and one without a slash is
 * returned whole.
 */
#include "platform/AssetUUID.h"

QString assetUUID(const QString &localIdentifier) {
    const qsizetype slash = localIdentifier.indexOf(QLatin1Char('/'));
    return slash < 0 ? localIdentifier : localIdentifier.left(slash);
}
