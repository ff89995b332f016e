#pragma once

#include <QString>

#include <functional>

class QObject;

// Hands the secret store's "no keyring service" notice to `log` while `context` lives,
// at once when the store has already fallen back to its file.
void forwardKeyringNotice(QObject *context, const std::function<void(const QString &)> &log);

// The same, printed to standard error (for commands without an engine).
void printKeyringNotice(QObject *context);
