/*
 * Defines every settings key as an inline QString constant, so each has a single definition
 * however many sources include it, and every key starts with "ov." so the application's entries
 * share one prefix in the store.
 */
#pragma once

#include <QString>

// Every preference key, in one place: the user-visible settings and what the application keeps.
namespace PreferenceKeys {
// Values are saved under these exact strings, so changing a string's text leaves what earlier runs
// saved under the old key unread.
inline const QString accessToken = QStringLiteral("ov.accessToken");
inline const QString deletionCheck = QStringLiteral("ov.deletionCheck");
inline const QString destinationBookmark = QStringLiteral("ov.destinationBookmark");
inline const QString exportedDestinationPath = QStringLiteral("ov.exportedDestinationPath");
inline const QString googleAccessToken = QStringLiteral("ov.googleAccessToken");
inline const QString googleAuthURL = QStringLiteral("ov.googleAuthURL");
inline const QString googleClientID = QStringLiteral("ov.googleClientID");
inline const QString googleClientSecret = QStringLiteral("ov.googleClientSecret");
inline const QString googlePhotosApiURL = QStringLiteral("ov.googlePhotosApiURL");
inline const QString googleRefreshToken = QStringLiteral("ov.googleRefreshToken");
inline const QString googleRevokeURL = QStringLiteral("ov.googleRevokeURL");
inline const QString googleTokenExpiry = QStringLiteral("ov.googleTokenExpiry");
inline const QString googleTokenURL = QStringLiteral("ov.googleTokenURL");
inline const QString hasLaunchedBefore = QStringLiteral("ov.hasLaunchedBefore");
// The history key and pendingDeletions are separate entries; clearing one leaves the other as it
// was.
inline const QString history = QStringLiteral("ov.history");
// The deletion batch under way, each asset with the history entry it counts on.
inline const QString pendingDeletions = QStringLiteral("ov.pendingDeletions");
inline const QString osxphotosPath = QStringLiteral("ov.osxphotosPath");
inline const QString osxphotosStopGraceMs = QStringLiteral("ov.osxphotosStopGraceMs");
inline const QString osxphotosVersion = QStringLiteral("ov.osxphotosVersion");
// Every constant is a key, never a value: the settings store holds the values.
inline const QString photosLibraryPath = QStringLiteral("ov.photosLibraryPath");
inline const QString privacyPolicyURL = QStringLiteral("ov.privacyPolicyURL");
inline const QString refreshToken = QStringLiteral("ov.refreshToken");
inline const QString supabaseAnonKey = QStringLiteral("ov.supabaseAnonKey");
inline const QString supabaseURL = QStringLiteral("ov.supabaseURL");
inline const QString supportEmail = QStringLiteral("ov.supportEmail");
inline const QString termsOfUseURL = QStringLiteral("ov.termsOfUseURL");
inline const QString uvInstallerSHA256 = QStringLiteral("ov.uvInstallerSHA256");
inline const QString uvInstallerURL = QStringLiteral("ov.uvInstallerURL");
inline const QString uvStepTimeoutSeconds = QStringLiteral("ov.uvStepTimeoutSeconds");
inline const QString uvVersion = QStringLiteral("ov.uvVersion");
inline const QString windowGeometry = QStringLiteral("ov.windowGeometry");
} // namespace PreferenceKeys
