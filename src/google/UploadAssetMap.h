#pragma once

#include <QHash>
#include <QString>

class QFileInfo;

// Which library asset an exported file belongs to. The export tool's own records name
// the file by path and are exact; the originals' file names are the fallback, and a
// name that several eligible originals share is left out rather than guessed. Paths and
// names match whether they are kept composed or decomposed, names whatever their case.
class UploadAssetMap {
public:
    void addFile(const QString &absolutePath, const QString &uuid);
    // Returns false when another asset already has that original name.
    bool addOriginalName(const QString &name, const QString &uuid);
    void removeOriginalName(const QString &name);

    // The asset of `file`; the file's own name when neither map knows it.
    QString assetUUID(const QFileInfo &file) const;

private:
    QHash<QString, QString> m_uuidByPath;     // composed absolute path → asset uuid
    QHash<QString, QString> m_uuidByFileName; // name key → asset uuid
};
