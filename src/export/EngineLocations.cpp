/*
 * Builds every engine path fresh from the application's data folder by appending a fixed name, and
 * picks which osxphotos to run, preferring a configured override over the installed tool.
 */
#include "export/EngineLocations.h"

#include "platform/AppPaths.h"
#include "platform/Config.h"
#include "platform/PreferenceKeys.h"

#include <QFileInfo>

namespace EngineLocations {

QString engineDirectory() {
    return AppPaths::dataDirectory();
}

QString uvExecutable() {
    return engineDirectory() + QStringLiteral("/uv");
}

QString virtualEnvironment() {
    return engineDirectory() + QStringLiteral("/venv");
}

QString environmentPython() {
    return virtualEnvironment() + QStringLiteral("/bin/python");
}

QString installedOsxphotos() {
    return virtualEnvironment() + QStringLiteral("/bin/osxphotos");
}

QString osxphotosOverride() {
    const QString path = Config::value(PreferenceKeys::osxphotosPath, "ORVANE_OSXPHOTOS");
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // A path that is not an existing executable file yields empty rather than an error, so
    // osxphotosExecutable falls back to the installed tool; a valid one comes back absolute.
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

QString osxphotosExecutable() {
    const QString override = osxphotosOverride();
    return override.isEmpty() ? installedOsxphotos() : override;
}

QString toolWorkingDirectory() {
    return engineDirectory() + QStringLiteral("/osxphotos-work");
}

} // namespace EngineLocations
