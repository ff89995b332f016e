#pragma once

#include <QString>
#include <QUrl>

// Where the About section sends the user: support mail, privacy policy and terms of
// use. Each is a setting ("ov.supportEmail", "ov.privacyPolicyURL", "ov.termsOfUseURL";
// ORVANE_SUPPORT_EMAIL, ORVANE_PRIVACY_URL, ORVANE_TERMS_URL).
struct AboutLinks {
    QString supportEmail;
    QUrl privacyPolicy;
    QUrl termsOfUse;
};

AboutLinks aboutLinks();
