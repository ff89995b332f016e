#pragma once

#include "google/GoogleError.h"
#include "platform/Error.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

class QNetworkAccessManager;

using FormFields = QList<QPair<QString, QString>>;

// POSTs the form to Google's token endpoint and returns the answer as readTokenAnswer()
// reads it.
QCoro::Task<Result<QJsonObject>> requestGoogleTokens(QNetworkAccessManager &network, FormFields fields,
                                                     GoogleError whenNoToken);

// "name=value&…" with every value percent-encoded, so no value can add or cut a field.
QByteArray formBody(const FormFields &fields);
