#pragma once

#include "google/UploadOutcome.h"
#include "platform/PhotoLibrary.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

class GoogleHost;
class GoogleOAuthManager;
class GooglePhotosUploadDB;

// The end of a Google Photos run: the export folder goes to the uploader, the summary to
// the log, and the folder away.
class GoogleHandOff {
public:
    struct Services {
        PhotoLibrary &library;
        GooglePhotosUploadDB &uploads;
        GoogleOAuthManager &oauth;
    };
    // What the export left: the folder, the files the tool wrote by path with their asset,
    // and the run's eligible assets (whose original names place the other files).
    struct Export {
        QString folder;
        QHash<QString, QString> fileAssets;
        QList<PhotoAsset> eligibleAssets;
    };

    GoogleHandOff(GoogleHost &host, Services services);

    QCoro::Task<UploadOutcome> run(Export exported);

private:
    GoogleHost &m_host;
    Services m_services;
};
