#pragma once

#include <QString>
#include <QVariant>

// "Version 1.2 (34)" from a short version and a build number as a bundle would hold
// them: "1.0" stands for a short version that is missing, empty or not text, "1" for
// a build number that is missing or empty.
QString versionText(const QVariant &shortVersion, const QVariant &buildNumber);

// The version text of this build: the project's version and the build number it was
// configured with (ORVANE_BUILD_NUMBER; none when empty).
QString applicationVersionText();
