#pragma once

#include "engine/DeletionVerifier.h"

#include <QHash>
#include <QList>
#include <QString>

// The candidates of one deletion, sorted by what proves their copies.
struct DeletionLists {
    struct Candidate {
        PhotoAsset asset;
        Verdict verdict;
        QString name; // the main original's file name, for the log
    };
    // Proven by the records and the sizes on the drive; some bytes may still be read back.
    QList<Candidate> proven;
    QList<PhotoAsset> verified;
    QList<PhotoAsset> googleOnly;
    QList<PhotoAsset> unverified;
    qint64 sizeOnly = 0; // of `verified`, those proven by size alone
    qint64 unnamed = 0;  // of `unverified`, those no line named with a reason

    // Every file whose bytes must match their recorded digest before deletion.
    QList<FileToCheck> contentChecks() const {
        QList<FileToCheck> files;
        for (const Candidate &candidate : proven)
            files += candidate.verdict.contentChecks;
        return files;
    }

    // Sorts the proven candidates; one with a file among `changed` is not verified after all.
    void sortProven(const QHash<QString, QString> &changed) {
        for (const Candidate &candidate : std::as_const(proven)) {
            const bool intact =
                std::none_of(candidate.verdict.contentChecks.begin(), candidate.verdict.contentChecks.end(),
                             [&](const FileToCheck &file) { return changed.contains(file.path); });
            if (!intact) {
                unverified.append(candidate.asset);
            } else if (candidate.verdict.kind == Verdict::OnDrive) {
                verified.append(candidate.asset);
                sizeOnly += candidate.verdict.sizeOnly ? 1 : 0;
            } else {
                googleOnly.append(candidate.asset);
            }
        }
        proven.clear();
    }
};
