/*
 * Opens the per-user settings store in the platform's native format.
 */
#include "platform/Preferences.h"

Preferences::Preferences() : QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orvane", "Orvane") {}
