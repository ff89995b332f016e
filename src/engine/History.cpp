// The archive history: newest first, stored whole under "ov.history".
#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "platform/AppPaths.h"
#include "platform/AssetUUID.h"
#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "platform/SafeFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace {

const QString libraryKey = QStringLiteral("library");
const QString assetsKey = QStringLiteral("assets");

QJsonObject pendingDeletions(const Preferences &prefs) {
    return QJsonDocument::fromJson(prefs.value(PreferenceKeys::pendingDeletions).toByteArray()).object();
}

} // namespace

void OrvaneViewModel::loadHistory() {
    const QVariant stored = Preferences().value(PreferenceKeys::history);
    if (!stored.isValid())
        return;
    if (std::optional<QList<ArchiveRun>> runs = decodeHistory(stored.toByteArray()))
        setHistoryRuns(*runs);
    else
        m_storedHistoryUnreadable = true;
    if (m_library)
        recountInterruptedDeletions();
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

// Before a batch goes, each of its assets is noted with the entry of the archive that
// proved it (a copy on a drive, or Google Photos). Without history nothing is noted.
void OrvaneViewModel::notePendingDeletions(const AssetList &batch, const QSet<QString> &provenByGoogle) {
    if (m_historyRuns.isEmpty())
        return;
    QJsonObject assets;
    for (const PhotoAsset &asset : batch) {
        const QString copy = provenByGoogle.contains(asset.localIdentifier)
                                 ? QString()
                                 : ssdExportDB().records().value(assetUUID(asset.localIdentifier)).path;
        assets.insert(
            asset.localIdentifier,
            m_historyRuns.at(entryOfArchive(m_historyRuns, copy)).id.toString(QUuid::WithoutBraces));
    }
    const QJsonObject pending{{libraryKey, library().bundlePath()}, {assetsKey, assets}};
    Preferences().setValue(PreferenceKeys::pendingDeletions,
                           QJsonDocument(pending).toJson(QJsonDocument::Compact));
}

// The noted assets that are `gone` count on their entries, and the note goes, in one write
// of the preferences: whatever instant a kill comes, each deletion is counted once.
// Added, not replaced: a headless delete may run again after the same export.
void OrvaneViewModel::countPendingDeletions(const QSet<QString> &gone) {
    Preferences prefs;
    if (!prefs.contains(PreferenceKeys::pendingDeletions))
        return;
    const QJsonObject assets = pendingDeletions(prefs).value(assetsKey).toObject();
    prefs.remove(PreferenceKeys::pendingDeletions);
    HistoryList runs = m_historyRuns;
    for (auto it = assets.constBegin(); it != assets.constEnd(); ++it) {
        const QUuid entry(it.value().toString());
        const auto run =
            std::find_if(runs.begin(), runs.end(), [&](const ArchiveRun &r) { return r.id == entry; });
        if (gone.contains(it.key()) && run != runs.end())
            run->deleted += 1;
    }
    if (runs == m_historyRuns || !keepUnreadableHistory(prefs))
        return;
    setHistoryRuns(runs);
    prefs.setValue(PreferenceKeys::history, encodeHistory(runs));
}

// A batch noted but not counted (the program was killed in between) is counted by what
// the library no longer holds, once the same library is open again.
QCoro::Task<> OrvaneViewModel::recountInterruptedDeletions() {
    const QJsonObject pending = pendingDeletions(Preferences());
    const QString bundle = library().bundlePath();
    if (pending.isEmpty() || bundle.isEmpty() || pending.value(libraryKey).toString() != bundle)
        co_return;
    QPointer<OrvaneViewModel> self(this);
    const Result<QList<PhotoAsset>> present = co_await library().fetchAssets(true);
    if (!self || !present || library().bundlePath() != bundle)
        co_return;
    const QStringList noted = pending.value(assetsKey).toObject().keys();
    QSet<QString> gone(noted.begin(), noted.end());
    for (const PhotoAsset &asset : *present)
        gone.remove(asset.localIdentifier);
    countPendingDeletions(gone);
}
