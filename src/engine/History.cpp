// The archive history: newest first, stored whole under "ov.history".
#include "engine/OrvaneViewModel.h"
#include "platform/AppPaths.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "platform/SafeFile.h"

void OrvaneViewModel::loadHistory() {
    const QVariant stored = Preferences().value(PreferenceKeys::history);
    if (!stored.isValid())
        return;
    if (std::optional<QList<ArchiveRun>> runs = decodeHistory(stored.toByteArray()))
        setHistoryRuns(*runs);
    else
        m_storedHistoryUnreadable = true;
}

// A stored history we could not read is copied to a file of its own before anything
// replaces it, so an entry written by another version is never lost.
bool OrvaneViewModel::keepUnreadableHistory(Preferences &prefs) {
    if (!m_storedHistoryUnreadable)
        return true;
    AppPaths::ensureDataDirectory();
    const QString aside = SafeFile::asideName(AppPaths::dataDirectory() + QStringLiteral("/ov.history"));
    if (!SafeFile::writeAtomically(aside, prefs.value(PreferenceKeys::history).toByteArray()))
        return false;
    m_storedHistoryUnreadable = false;
    return true;
}

void OrvaneViewModel::saveHistory() {
    Preferences prefs;
    if (keepUnreadableHistory(prefs))
        prefs.setValue(PreferenceKeys::history, encodeHistory(m_historyRuns));
}

void OrvaneViewModel::clearHistory() {
    setHistoryRuns({});
    Preferences prefs;
    if (keepUnreadableHistory(prefs))
        prefs.remove(PreferenceKeys::history);
}
