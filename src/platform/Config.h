#pragma once

#include <QString>
#include <QVariant>

// Every setting resolves in one order: a command-line override, then the
// environment variable, then the user's preferences, then the built-in default.
namespace Config {

// Overrides for this process, set from command-line options.
void setOverride(const QString &key, const QString &value);
void clearOverrides();

// The resolved text of a setting; `envVar` may be null for settings without one.
QString value(const QString &key, const char *envVar, const QString &defaultValue = {});

} // namespace Config
