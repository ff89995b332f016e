#pragma once

#include "engine/ContentCheck.h"
#include "export/SSDExportDB.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

class ExportHost;

// One recorded copy that does not hold what was recorded.
struct ArchiveDamage {
    enum Kind { Missing, Changed, Unreadable };
    Kind kind = Missing;
    QString path;
    QString uuid;   // the asset whose record names the file
    QString reason; // what reading it said, for an unreadable file

    bool operator==(const ArchiveDamage &) const = default;
};

// An asset whose damaged copies a repair could not write again and prove.
struct UnrepairedAsset {
    QString uuid;
    QString reason;

    bool operator==(const UnrepairedAsset &) const = default;
};

// What a check of an archive found and, when asked, mended.
struct ArchiveCheckResult {
    QString archive;
    // The archive folder is not there (drive unplugged or unmounted): nothing was read.
    bool archiveMissing = false;
    bool stopped = false;
    qint64 filesChecked = 0;
    qint64 filesProven = 0;
    qint64 bytesProven = 0;
    // Of the proven files, those recorded before content digests: their size only.
    qint64 provenBySizeOnly = 0;
    QList<ArchiveDamage> damage;
    // Files in the archive that no record names, relative to the archive.
    QStringList unrecorded;
    // Damaged assets written again and proven; those that stay damaged, with why.
    QStringList repaired;
    QList<UnrepairedAsset> unrepaired;
    bool repairAsked = false;

    // Every recorded copy holds its bytes, or was written again and proven.
    bool allProven() const {
        return !archiveMissing && !stopped && (damage.isEmpty() || (repairAsked && unrepaired.isEmpty()));
    }
};
Q_DECLARE_METATYPE(ArchiveCheckResult)

// Reads every copy the drive records name inside one archive folder back against its
// recorded digest (its size, for records made before digests), names each one missing,
// changed or unreadable and every file in the folder no record names, and on request
// repairs: the damaged copies are moved aside (never overwritten), exactly their assets
// are exported again, and their copies proven once more. Progress goes to the host's
// progress, label, speed and time-left fields; lives for one check.
class ArchiveCheck {
public:
    // Where damaged copies go, below the archive folder, one folder per repair.
    static const QString setAsideFolderName;

    // `progress` hears how far the read-back has come, a few times a second and at its end.
    ArchiveCheck(ExportHost &host, std::function<void(const ContentCheckProgress &)> progress);

    QCoro::Task<ArchiveCheckResult> run(QString archive, bool repair);

private:
    struct RecordedFile {
        FileToCheck file;
        QString uuid;
    };
    QList<RecordedFile> recordedFiles(const QString &archive) const;
    QStringList unrecordedFiles(const QString &archive, const QList<RecordedFile> &recorded) const;
    QCoro::Task<ContentCheckResult> readBack(QList<FileToCheck> files);
    QCoro::Task<> repair(ArchiveCheckResult &result);
    void report(const ArchiveCheckResult &result);

    ExportHost &m_host;
    std::function<void(const ContentCheckProgress &)> m_progress;
};
