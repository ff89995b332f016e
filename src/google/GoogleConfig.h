#pragma once

#include <QString>
#include <QUrl>

// Where Google's services are and who this application is to them. Each is a setting
// (preferences key, environment variable) with Google's real address as default.
namespace GoogleConfig {

QUrl authorizationEndpoint(); // ".../o/oauth2/v2/auth"
QUrl tokenEndpoint();         // ".../token"
QUrl revocationEndpoint();    // ".../revoke"
QUrl uploadsEndpoint();       // Photos Library API ".../v1/uploads"
QUrl batchCreateEndpoint();   // Photos Library API ".../v1/mediaItems:batchCreate"

// The installed-application client registered with Google. Google does not treat an
// installed application's secret as confidential; it is still a setting, not code.
QString clientID();
QString clientSecret();

} // namespace GoogleConfig
