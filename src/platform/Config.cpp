/*
 * Resolves settings from a process-wide override map, then the environment, then stored
 * preferences, then the caller's default.
 */
#include "platform/Config.h"

#include "platform/Preferences.h"

#include <QHash>

namespace {
QHash<QString, QString> &overrides() {
    static QHash<QString, QString> map;
    return map;
}
} // namespace

namespace Config {

void setOverride(const QString &key, const QString &value) { overrides().insert(key, value); }

void clearOverrides() { overrides().clear(); }

QString value(const QString &key, const char *envVar, const QString &defaultValue) {
    // An override wins even when empty, so it can blank a setting; the environment and preferences
    // count only when their text is non-empty.
    if (auto it = overrides().constFind(key); it != overrides().constEnd())
        return it.value();
    if (envVar) {
        const QString fromEnv = qEnvironmentVariable(envVar);
        if (!fromEnv.isEmpty())
            return fromEnv;
    }
    // A new Preferences object is made on each call that gets this far.
    const QVariant stored = Preferences().value(key);
    if (stored.isValid() && !stored.toString().isEmpty())
        return stored.toString();
    return defaultValue;
}

} // namespace Config
