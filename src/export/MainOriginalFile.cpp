#include "export/MainOriginalFile.h"

#include <QFileInfo>
#include <QRegularExpression>

bool isCopyOfOriginal(const QString &fileName, const QString &originalFilename) {
    QString original = originalFilename;
    original.replace(QLatin1Char('/'), QLatin1Char(':'));
    const QFileInfo file(fileName);
    const QFileInfo wanted(original);
    if (file.suffix().compare(wanted.suffix(), Qt::CaseInsensitive) != 0)
        return false;
    const QString stem = file.completeBaseName();
    const QString wantedStem = wanted.completeBaseName();
    if (!stem.startsWith(wantedStem, Qt::CaseInsensitive))
        return false;
    static const QRegularExpression collisionCounts(QStringLiteral("^( \\(\\d+\\))*$"));
    return collisionCounts.match(QStringView(stem).sliced(wantedStem.size())).hasMatch();
}
