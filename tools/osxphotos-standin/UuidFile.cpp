/*
 * Turns a UUID file into a list: the UTF-8 text is split on newlines, each line trimmed, blank and
 * "#" lines dropped, the rest upper-cased and matched against the 8-4-4-4-12 hex form, and the
 * first bad line ends the read.
 */
#include "UuidFile.h"

#include <QFile>
#include <QRegularExpression>

Result<QStringList> readUuidFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error(QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    static const QRegularExpression uuidForm(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QStringList uuids;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        // Matching after upper-casing lets lower-case UUIDs pass, while the error still quotes the
        // line as written.
        const QString uuid = text.toUpper();
        if (!uuidForm.match(uuid).hasMatch())
            return Error(QStringLiteral("Invalid UUID: %1").arg(text));
        uuids.append(uuid);
    }
    return uuids;
}
