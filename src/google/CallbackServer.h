#pragma once

#include "platform/Error.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <optional>

class QTcpSocket;

// The loopback listener that receives Google's redirect after the user has signed in
// in the browser. Only a request for "/oauth/callback" that carries the state of this
// connection attempt ends the wait; anything else is answered and ignored.
//
// The browser is not handed the authorization address itself, whose state a launcher's
// command line would show to every account on this machine, but a one-time local start
// address that redirects there. Should it be opened a second time (someone else read it
// and came first, say), the sign-in is cancelled and the page says why.
class CallbackServer : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 9004;
    static inline const QString callbackPath = QStringLiteral("/oauth/callback");
    static inline const QString startPathPrefix = QStringLiteral("/oauth/start/");

    // Errors, domain "CallbackServer".
    enum ErrorCode {
        CouldNotCreateSocket = 1,
        CouldNotBind = 2,
        NoCode = 4,
        TimedOut = 5,
        Cancelled = 6,
        AccessDenied = 7,
        StartReused = 8
    };

    // What one connection may hold: anything else on this machine can connect too.
    struct Limits {
        // A browser sends its request at once; a connection without one by then is closed.
        std::chrono::milliseconds requestDeadline = std::chrono::seconds(5);
        // Connections still waiting for their request; beyond this the oldest is closed.
        int openConnections = 16;
        // A code that comes sooner than this after the start address led on to Google waits
        // out the rest: nobody signs in at Google that fast, and should the user's browser,
        // slow to open, come to the start address meanwhile, it shows that someone else came
        // first, and the sign-in is cancelled before their code is used.
        std::chrono::milliseconds codeHold = std::chrono::seconds(10);
    };

    CallbackServer(quint16 port, QString expectedState, QObject *parent = nullptr);
    CallbackServer(quint16 port, QString expectedState, Limits limits, QObject *parent = nullptr);
    ~CallbackServer() override;

    // Listens on 127.0.0.1 only.
    Status start();
    // The port asked for, or once started the one listened on (the system's choice for 0).
    quint16 port() const;
    // The local address to hand the browser, named by `token`, that answers its first
    // visit with a redirect to `authorization`. Once started.
    QUrl startAddress(const QUrl &authorization, const QString &token);

    // The authorization code of the redirect, or why none came. A browser that brought a
    // code waits for its page until `reportConnection` says how the connection ended.
    QCoro::Task<Result<QString>> waitForCode(std::chrono::milliseconds timeout);
    void reportConnection(const Status &outcome);
    void cancel();
    void close();

Q_SIGNALS:
    void finished();

private:
    void acceptConnections();
    void pauseAccepting();
    void drop(QTcpSocket *socket);
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &head);
    QByteArray answerStart();
    void finish(Result<QString> outcome);

    quint16 m_port;
    QString m_expectedState;
    QUrl m_authorization;
    QString m_startPath; // empty: no start address
    bool m_startUsed = false;
    QElapsedTimer m_sinceStart;
    Limits m_limits;
    QList<QTcpSocket *> m_awaitingRequest; // oldest first
    QTcpServer m_server;
    std::optional<Result<QString>> m_outcome;
    QPointer<QTcpSocket> m_waitingBrowser;
};
