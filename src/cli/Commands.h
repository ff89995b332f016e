#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// Exit statuses of the headless commands.
enum ExitStatus { ExitOk = 0, ExitFailure = 1, ExitUsage = 2, ExitStopped = 130 };

// Each takes its own arguments (after the command name).
QCoro::Task<int> runScanCommand(QStringList arguments);
QCoro::Task<int> runAlbumsCommand(QStringList arguments);
QCoro::Task<int> runSampleLibraryCommand(QStringList arguments);
QCoro::Task<int> runExportCommand(QStringList arguments);
QCoro::Task<int> runDeleteCommand(QStringList arguments);
QCoro::Task<int> runVerifyCommand(QStringList arguments);
QCoro::Task<int> runHistoryCommand(QStringList arguments);
QCoro::Task<int> runGoogleCommand(QStringList arguments);
QCoro::Task<int> runAccountCommand(QStringList arguments);
