#pragma once

#include "export/SSDExportDB.h"
#include "platform/FileHasher.h"
#include "platform/PhotoLibrary.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// What proving a batch's copies needs: the digests, the records made before, and the
// library's files of each asset.
struct CopyProofContext {
    FileHasher &hasher;
    const QHash<QString, SSDExportRecord> &previous;
    std::function<QList<AssetResource>(const QString &uuid)> resources;
};

struct ProvenCopies {
    // The entries whose every file has a digest, ready to record.
    QList<SSDExportDB::Entry> entries;
    // One line per asset left out, naming the file and why.
    QStringList failures;
    // Assets the tool found up to date (no file written) with a copy whose bytes no longer
    // match its recorded digest.
    qint64 damagedUpToDate = 0;
};

// Gives every file of each entry its SHA-256. A file the tool found up to date is read
// back and must still match the digest recorded for it before (the tool judges only size
// and time); a file written now, or one without a recorded digest, is read back and, where
// the library's original is on this machine, compared with it. An asset whose copy cannot
// be read back or differs is left out: it is not archived, and its old record stays.
QCoro::Task<ProvenCopies> proveCopies(QList<SSDExportDB::Entry> entries, QSet<QString> writtenPaths,
                                      CopyProofContext context);
