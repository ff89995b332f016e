/*
 * Formats the "Version x (y)" text, filling in defaults for a missing short version or build.
 */
#include "platform/AppVersion.h"

QString versionText(const QVariant &shortVersion, const QVariant &buildNumber) {
    // Only a string variant is taken as the short version, so a numeric 1.2 still shows as 1.0.
    const QString version = shortVersion.typeId() == QMetaType::QString ? shortVersion.toString() : QString();
    const QString build = buildNumber.isValid() ? buildNumber.toString() : QString();
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("1.0") : version) +
           QStringLiteral(" (") + (build.isEmpty() ? QStringLiteral("1") : build) + QStringLiteral(")");
}

QString applicationVersionText() {
    const QString build = QStringLiteral(ORVANE_BUILD_NUMBER);
    // An empty configured build number becomes an invalid QVariant, which versionText() shows as
    // 1.
    return versionText(QStringLiteral(ORVANE_SHORT_VERSION), build.isEmpty() ? QVariant() : QVariant(build));
}
