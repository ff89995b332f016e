#pragma once

#include <QByteArray>
#include <QString>

// What a request arriving at the OAuth callback listener asks for, read from its head
// (request line and headers) as it came from anything on this machine.
struct CallbackRequest {
    QByteArray method;
    QString path; // the target's decoded path
    QString state;
    QString code;  // empty when absent
    QString error; // what Google answered instead of a code ("access_denied"); empty when absent
};

CallbackRequest readCallbackRequest(const QByteArray &head);
