#pragma once

#include "platform/StopHook.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>

class ExportHost;

// Installs the export engine on first need: uv into the engine folder, a virtual
// environment, and osxphotos into it at the version whose output the export runner reads.
// An installed tool is used only once it has answered as that version. Reports through
// the host's engine status and log; a stop request ends the step under way at once.
class EngineInstaller {
public:
    explicit EngineInstaller(ExportHost &host);

    QCoro::Task<> installIfNeeded();

private:
    QCoro::Task<> install(QString brokenEngine);
    QCoro::Task<bool> ensureUv(QHash<QString, QString> trust);
    void fail(const QString &status, const QString &logLine);
    // After each step: a stop ends the installation, said once.
    bool stopped();

    ExportHost &m_host;
    // The host's lifetime: a window closed mid-installation takes the engine with it.
    QPointer<QObject> m_owner;
    StopHook m_onStop;
};
