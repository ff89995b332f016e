#pragma once

#include <QHash>
#include <QString>

class QFileInfo;

// Which library asset an exported file belongs to. The export tool's own records name
// the file by path and are exact; the originals' file names are the fallback, and a
// name that several eligible originals share is left out rather than guessed.
struct UploadAssetMap {
    QHash<QString, QString> uuidByPath;     // absolute file path → asset uuid
    QHash<QString, QString> uuidByFileName; // original file name → asset uuid

    // The asset of `file`; the file's own name when neither map knows it.
    QString assetUUID(const QFileInfo &file) const;
};
