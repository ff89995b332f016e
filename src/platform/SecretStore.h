#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace QKeychain {
class Job;
}

// Session tokens in the system keyring. Where no keyring service answers, they go
// to a file that only the user can read, and the activity log says so once.
//
// Writes and removals take effect for readers at once and reach storage in the
// background, in call order; flush() waits until they have.
class SecretStore : public QObject {
    Q_OBJECT

public:
    enum class Backend { KeyringWithFileFallback, FileOnly };

    struct Options {
        QString service = QStringLiteral("Orvane");
        QString fallbackPath; // the file used without a keyring
        Backend backend = Backend::KeyringWithFileFallback;
        // Some keyring set-ups never answer (a locked keyring prompting on a display nobody
        // sees); a job that takes longer counts as "no keyring".
        std::chrono::milliseconds keyringTimeout{30000};
    };

    static SecretStore &shared();
    explicit SecretStore(Options options, QObject *parent = nullptr);
    ~SecretStore() override;

    QCoro::Task<std::optional<QString>> read(QString key);
    void write(const QString &key, const QString &value);
    void remove(const QString &key);
    QCoro::Task<> flush();

    bool usingFallbackFile() const { return m_fileOnly; }
    QString fallbackPath() const { return m_options.fallbackPath; }
    // The words for the activity log once the file has replaced the keyring; empty before.
    QString fallbackNotice() const { return m_fallbackNotice; }

Q_SIGNALS:
    void drained();
    void fellBackToFile(const QString &notice);

private:
    struct PendingChange {
        QString key;
        std::optional<QString> value; // none = remove
    };
    enum class KeyringAnswer { Done, NotFound, Refused, Unavailable };
    struct KeyringResult {
        KeyringAnswer answer = KeyringAnswer::Unavailable;
        QString value;
        QString error;
    };

    void enqueue(PendingChange change);
    QCoro::Task<> drain();
    QCoro::Task<std::optional<QString>> readStored(QString key);
    QCoro::Task<> store(PendingChange change);
    QCoro::Task<KeyringResult> runKeyringJob(QKeychain::Job *job);
    void switchToFile(const QString &reason);

    Options m_options;
    bool m_fileOnly = false;
    QString m_fallbackNotice;
    // What readers see: every key read or changed in this process.
    QHash<QString, std::optional<QString>> m_cache;
    QList<PendingChange> m_pending;
    bool m_draining = false;
};
