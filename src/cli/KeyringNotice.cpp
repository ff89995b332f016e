/*
 * Passes the shared secret store's notice about falling back to a file on to a caller-chosen sink.
 * A notice already recorded is passed on at once, and later fallbacks reach the sink for as long
 * as `context` lives.
 */
#include "cli/KeyringNotice.h"

#include "cli/Console.h"
#include "platform/SecretStore.h"

void forwardKeyringNotice(QObject *context, const std::function<void(const QString &)> &log) {
    SecretStore &secrets = SecretStore::shared();
    if (!secrets.fallbackNotice().isEmpty())
        log(secrets.fallbackNotice());
    QObject::connect(&secrets, &SecretStore::fellBackToFile, context, log);
}

// A notice, not the command's output: standard error.
void printKeyringNotice(QObject *context) {
    // The lambda sends each notice to Console::error, so it goes to standard error.
    forwardKeyringNotice(context, [](const QString &notice) { Console::error(notice); });
}
