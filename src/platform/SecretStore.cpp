/*
 * Keeps named secrets in the system keyring through QKeychain, or in a private JSON file through
 * SecretFile when there is no keyring. read() looks first in m_cache, then asks storage: the
 * keyring first, then the file. write() and remove() update m_cache at once and queue a
 * PendingChange, which one drain() loop stores in call order. When a keyring job times out or the
 * keyring is unavailable, switchToFile() makes the store file-only for the rest of its life and
 * emits fellBackToFile() once. flush() waits for the drained() signal.
 */
#include "platform/SecretStore.h"

#include "platform/AppPaths.h"
#include "platform/SafeFile.h"
#include "platform/SecretFile.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Jobs are deleted later, never inside their own finished signal.
struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

SecretStore &SecretStore::shared() {
    // A function-local static, built on the first call; its file sits in the application's data
    // folder.
    static SecretStore store(
        Options{.fallbackPath = AppPaths::dataDirectory() + QStringLiteral("/secrets.json")});
    return store;
}

SecretStore::SecretStore(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_fileOnly(m_options.backend == Backend::FileOnly) {}

SecretStore::~SecretStore() = default;

QCoro::Task<std::optional<QString>> SecretStore::read(QString key) {
    // A cached nullopt is also a hit: a key that was removed, or that storage did not have, is not
    // asked for again.
    if (auto it = m_cache.constFind(key); it != m_cache.constEnd())
        co_return it.value();
    std::optional<QString> stored = co_await readStored(key);
    // A write or removal made while we waited is newer than what storage said.
    if (auto it = m_cache.constFind(key); it != m_cache.constEnd())
        co_return it.value();
    // The storage answer is cached even when it is nullopt, including a keyring refusal, so later
    // reads in this process do not ask again.
    m_cache.insert(key, stored);
    co_return stored;
}

void SecretStore::write(const QString &key, const QString &value) {
    enqueue({key, value});
}

void SecretStore::remove(const QString &key) {
    enqueue({key, std::nullopt});
}

QCoro::Task<> SecretStore::flush() {
    // With nothing being stored it returns at once.
    if (m_draining)
        co_await qCoro(this, &SecretStore::drained);
}

void SecretStore::enqueue(PendingChange change) {
    // The cache changes before the queue, so a read that follows at once sees the new value or the
    // removal.
    m_cache.insert(change.key, change.value);
    m_pending.append(std::move(change));
    // While a drain runs, new changes are only appended; that one loop takes them up, so there is
    // never more than one drain and changes are never stored out of order.
    if (!m_draining) {
        m_draining = true;
        drain();
    }
}

QCoro::Task<> SecretStore::drain() {
    // Each change is stored in full before the next one is taken from the front of the queue, so
    // call order holds even across the fallback to the file.
    while (!m_pending.isEmpty())
        co_await store(m_pending.takeFirst());
    m_draining = false;
    Q_EMIT drained();
}

QCoro::Task<std::optional<QString>> SecretStore::readStored(QString key) {
    if (!m_fileOnly) {
        auto *job = new QKeychain::ReadPasswordJob(m_options.service);
        job->setKey(key);
        const KeyringResult result = co_await runKeyringJob(job);
        if (result.answer == KeyringAnswer::Done)
            co_return result.value;
        // A refusal does not fall back to the file; the key simply reads as absent.
        if (result.answer == KeyringAnswer::Refused)
            co_return std::nullopt;
        if (result.answer == KeyringAnswer::Unavailable)
            switchToFile(result.error);
        // Not in the keyring: it may have been kept in the file while no keyring ran.
    }
    const QHash<QString, QString> secrets = SecretFile::read(m_options.fallbackPath);
    if (auto it = secrets.constFind(key); it != secrets.constEnd())
        co_return it.value();
    co_return std::nullopt;
}

QCoro::Task<> SecretStore::store(PendingChange change) {
    if (!m_fileOnly) {
        QKeychain::Job *job = nullptr;
        if (change.value) {
            auto *writeJob = new QKeychain::WritePasswordJob(m_options.service);
            writeJob->setTextData(*change.value);
            job = writeJob;
        } else {
            job = new QKeychain::DeletePasswordJob(m_options.service);
        }
        job->setKey(change.key);
        const KeyringResult result = co_await runKeyringJob(job);
        // On a refusal the file is left untouched, so the change lives only in the cache.
        if (result.answer == KeyringAnswer::Refused) {
            qWarning().noquote() << "Keyring refused to store" << change.key << ":" << result.error;
            co_return;
        }
        if (result.answer == KeyringAnswer::Unavailable)
            switchToFile(result.error);
    }
    // The file holds what must survive without a keyring; with one, it must not keep a stale copy.
    const bool keepsValue = m_fileOnly && change.value;
    std::optional<QHash<QString, QString>> secrets = SecretFile::load(m_options.fallbackPath);
    if (!secrets) {
        // Never written over: it may hold the only copy of a token.
        if (!keepsValue)
            co_return;
        QString keptAs;
        if (const Status moved = SafeFile::moveAside(m_options.fallbackPath, &keptAs); !moved) {
            qWarning().noquote() << moved.error().message;
            co_return;
        }
        qWarning().noquote()
            << QStringLiteral("Could not read %1; it is kept as %2.").arg(m_options.fallbackPath, keptAs);
        secrets.emplace();
    }
    if (keepsValue)
        secrets->insert(change.key, *change.value);
    else if (!secrets->remove(change.key))
        co_return;
    if (const Status written = SecretFile::write(m_options.fallbackPath, *secrets); !written)
        qWarning().noquote() << written.error().message;
}

QCoro::Task<SecretStore::KeyringResult> SecretStore::runKeyringJob(QKeychain::Job *job) {
    // The job is deleted later, when this coroutine ends on any path. Auto-delete is off so the
    // job is not freed before error() and textData() are read.
    std::unique_ptr<QKeychain::Job, LaterDeleter> owned(job);
    job->setAutoDelete(false);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, m_options.keyringTimeout);
    if (!finished) {
        // The job may still answer one day; it then deletes itself.
        job->setAutoDelete(true);
        // The job goes back to deleting itself; `owned` lets go of it so it is not freed while it
        // may still emit.
        owned.release();
        co_return KeyringResult{KeyringAnswer::Unavailable, {}, QStringLiteral("the keyring did not answer")};
    }
    switch (job->error()) {
    case QKeychain::NoError: {
        // Write and delete jobs have no text, so their Done carries an empty value.
        auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(job);
        co_return KeyringResult{KeyringAnswer::Done, reader ? reader->textData() : QString(), {}};
    }
    // Deleting an absent entry also ends here, so store() goes on to drop any copy in the file.
    case QKeychain::EntryNotFound:
        co_return KeyringResult{KeyringAnswer::NotFound, {}, {}};
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        co_return KeyringResult{KeyringAnswer::Refused, {}, job->errorString()};
    default:
        co_return KeyringResult{KeyringAnswer::Unavailable, {}, job->errorString()};
    }
}

void SecretStore::switchToFile(const QString &reason) {
    // Only the first failure builds the notice and emits the signal; later ones change nothing.
    if (m_fileOnly)
        return;
    m_fileOnly = true;
    m_fallbackNotice = QStringLiteral("No keyring service available (%1); keeping sign-in tokens in %2, "
                                      "readable only by you.")
                           .arg(reason, m_options.fallbackPath);
    Q_EMIT fellBackToFile(m_fallbackNotice);
}
