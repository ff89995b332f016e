#include "platform/SafeFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace SafeFile {

Status writeAtomically(const QString &path, const QByteArray &data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    if (file.write(data) != data.size() || !file.commit())
        return Error{QStringLiteral("Cannot write %1: %2").arg(path, file.errorString())};
    return {};
}

QString asideName(const QString &path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString name = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    return name;
}

Status moveAside(const QString &path) {
    if (!QFileInfo::exists(path))
        return {};
    const QString target = asideName(path);
    if (!QFile::rename(path, target))
        return Error{QStringLiteral("Cannot move %1 aside to %2").arg(path, target)};
    return {};
}

} // namespace SafeFile
