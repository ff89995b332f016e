/*
 * Reads and writes a flat JSON object of string secrets for one path. load() tells a missing file
 * (an empty map) apart from one that cannot be opened or is not a JSON object (nullopt), so
 * callers can decline to write over it. read() flattens both into an empty map. write() always
 * replaces the whole file, via a private temporary file in the same folder that is synced and then
 * renamed over the target.
 */
#include "platform/SecretFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace SecretFile {

std::optional<QHash<QString, QString>> load(const QString &path) {
    QFile file(path);
    // A file that does not exist yet is the normal first state, not a failure.
    if (!file.exists())
        return QHash<QString, QString>{};
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    QHash<QString, QString> secrets;
    const QJsonObject object = document.object();
    // Values that are not strings are dropped, so {"a":"x","b":1} loads as just a.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            secrets.insert(it.key(), it.value().toString());
    }
    return secrets;
}

QHash<QString, QString> read(const QString &path) {
    return load(path).value_or(QHash<QString, QString>{});
}

Status write(const QString &path, const QHash<QString, QString> &secrets) {
    QJsonObject object;
    for (auto it = secrets.begin(); it != secrets.end(); ++it)
        object.insert(it.key(), it.value());
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Compact);

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Error(QStringLiteral("Cannot create the folder of %1").arg(path));
    // A temporary file is created 0600, so the secrets are private from the first byte.
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return Error(QStringLiteral("Cannot write %1: %2").arg(path, temp.errorString()));
    // Data is flushed and synced before the rename, so the replaced file never names content that
    // is still only in memory.
    if (temp.write(data) != data.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return Error(QStringLiteral("Cannot write %1: %2").arg(path, temp.errorString()));
    // On this or any earlier failure the temporary file keeps auto-removal and is deleted with
    // `temp`; the original file stays as it was.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return Error(QStringLiteral("Cannot replace %1").arg(path));
    // After the rename the temporary name no longer exists, so auto-removal must be off.
    temp.setAutoRemove(false);
    return {};
}

} // namespace SecretFile
