#pragma once

#include <QCoro/QCoroTask>

class ExportHost;

// Installs the export engine on first need: uv into the engine folder, a virtual
// environment, and osxphotos into it at the version whose output the export runner reads.
// Reports through the host's engine status and log.
class EngineInstaller {
public:
    explicit EngineInstaller(ExportHost &host);

    QCoro::Task<> installIfNeeded();

private:
    void fail(const QString &status, const QString &logLine);

    ExportHost &m_host;
};
