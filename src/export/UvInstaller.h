#pragma once

#include "platform/Error.h"
#include "platform/StopHook.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>

// How uv is brought into the engine folder.
struct UvInstallation {
    // The download gives up with no byte moving for this long, as every request does.
    std::chrono::milliseconds downloadTimeout = std::chrono::seconds(60);
    // The longest the installer script may run.
    std::chrono::milliseconds stepTimeout{0};
    // A stop request ends the download or the script at once.
    StopHook onStop = {};
    // Set for the script besides where to install (what its own downloads trust, say).
    QHash<QString, QString> environment = {};
    // Told, before the script runs, that no checksum is set to check it against.
    std::function<void(const QString &address)> onUnverified = {};
};

// The uv installer script's address (https only), from the settings.
QString uvInstallerAddress();

// Brings the uv package manager into the engine folder: downloads its installer script
// over HTTPS from a version-pinned address (with the TLS trust of every other request,
// within a size cap), checks the script's SHA-256 when one is configured, and only then
// runs it, whole. A failure carries the text shown after "Failed to install uv: ". Pass
// `how` as a named value (GCC 12 and braced temporaries with callbacks).
QCoro::Task<Status> installUv(UvInstallation how);
