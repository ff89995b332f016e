#pragma once

#include "cli/CliSession.h"
#include "platform/Error.h"

#include <QCoro/QCoroTask>

class OrvaneViewModel;
class RunLock;

// One export or deletion at a time per data folder: the lock, or nullptr once the
// line naming its holder has been printed.
std::unique_ptr<RunLock> lockDataFolder();

// Starts the engine's scan and waits for it; an Error when the library refused access.
QCoro::Task<Status> scanThroughEngine(OrvaneViewModel &engine);

// What scan, export and delete all begin with: the rule options read, the library
// opened, the rules set and the library scanned. On failure the message has been
// printed and `exitStatus` says how the command ends.
struct ScannedSession {
    std::unique_ptr<CliSession> session;
    int exitStatus = 0;
};
QCoro::Task<ScannedSession> openAndScan(const QCommandLineParser &parser);
