#pragma once

#include "platform/Error.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The assets "deleted" from a library this app only reads. The library's files are
// never touched; every reader of the library hides the assets listed here, as
// Photos hides what is in Recently Deleted. One file per library, in the
// application's data folder, named after the library's canonical path.
class DeletionJournal {
public:
    DeletionJournal(const QString &dataDirectory, const QString &libraryPath);

    QString filePath() const { return m_filePath; }

    // The asset UUIDs listed; none when the journal does not exist yet.
    Result<QSet<QString>> load() const;

    // Adds the UUIDs in one atomic rewrite: all of them are recorded or none.
    Status add(const QStringList &uuids) const;

private:
    QString m_libraryPath;
    QString m_filePath;
};
