/*
 * Places the app's data folder under the generic data location and creates it on demand.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

QString dataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvane");
}

bool ensureDataDirectory(QString *errorMessage) {
    const QString dir = dataDirectory();
    // mkpath also succeeds for a folder that already exists; the message is set only on failure
    // and only when a pointer was passed.
    if (QDir().mkpath(dir))
        return true;
    if (errorMessage)
        *errorMessage = QStringLiteral("Cannot create folder %1").arg(dir);
    return false;
}

} // namespace AppPaths
