/*
 * Builds the About links from three settings, each resolved by Config::value() through its
 * preference key, environment variable and built-in default.
 */
#include "platform/AboutLinks.h"

#include "platform/Config.h"
#include "platform/PreferenceKeys.h"

AboutLinks aboutLinks() {
    // The URL settings are not validated here; a non-empty but malformed value still replaces the
    // default.
    return AboutLinks{
        .supportEmail = Config::value(PreferenceKeys::supportEmail, "ORVANE_SUPPORT_EMAIL",
                                      QStringLiteral("support@orvane.app")),
        .privacyPolicy = QUrl(Config::value(PreferenceKeys::privacyPolicyURL, "ORVANE_PRIVACY_URL",
                                            QStringLiteral("https://orvane.app/privacy"))),
        .termsOfUse = QUrl(Config::value(PreferenceKeys::termsOfUseURL, "ORVANE_TERMS_URL",
                                         QStringLiteral("https://orvane.app/terms"))),
    };
}
