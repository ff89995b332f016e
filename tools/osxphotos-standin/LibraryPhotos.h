#pragma once

#include "SourcePhoto.h"
#include "platform/Error.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The photos osxphotos would see in a library: every asset but those in the trash
// (and those this app deleted, which stand for trashed ones) and the burst frames
// nobody picked; hidden ones included. Sorted by UUID.
struct LibraryPhotos {
    QList<SourcePhoto> photos;
    int photosVersion = 0; // 5 for Photos 5 (macOS 10.15) … 9 for Photos 9 (macOS 14)
    QSet<QString> tables;  // of the library's database
};

Result<LibraryPhotos> loadLibraryPhotos(const QString &bundlePath, const QString &dataDirectory);

// The photos asked for: those whose UUID is in `fromFile` (already upper-cased) or,
// exactly as written, in `given`. With no UUID at all, every photo, as osxphotos
// does.
QList<SourcePhoto> selectPhotos(const QList<SourcePhoto> &photos, const QStringList &fromFile,
                                const QStringList &given);
