#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (name compared without case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct FakeResponse {
    // How the exchange goes wrong at the connection, when it does.
    enum class Fault {
        None,
        NoAnswer,          // reads the request and never answers
        CloseBeforeAnswer, // closes the connection without a byte of answer
        CloseMidBody,      // announces the whole body, sends half of it and closes
    };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers = {};
    Fault fault = Fault::None;
};

// An HTTP server on 127.0.0.1 (a free port) that records every request and answers
// from handlers a test sets per method and path; anything else gets 404.
class FakeHttpServer : public QAbstractHttpServer {
public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    FakeHttpServer();

    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    // An address on this machine where nothing listens: every request fails in transport.
    static QUrl unreachableUrl();
    void route(const QByteArray &method, const QString &path, Handler handler);
    // Requests received for `path`, in order.
    QList<RecordedRequest> requestsTo(const QString &path) const;

    QList<RecordedRequest> requests;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QHash<QString, Handler> m_handlers; // "METHOD path"
    quint16 m_port = 0;
};
