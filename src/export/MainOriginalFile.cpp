#include "export/MainOriginalFile.h"

#include "platform/FileNames.h"

#include <QFileInfo>
#include <QRegularExpression>

bool isCopyOfOriginal(const QString &fileName, const QString &originalFilename) {
    // The tool writes composed names; the library may keep the original's name decomposed.
    QString original = fileNameKey(originalFilename);
    original.replace(QLatin1Char('/'), QLatin1Char(':'));
    const QFileInfo file(fileNameKey(fileName));
    const QFileInfo wanted(original);
    if (file.suffix() != wanted.suffix())
        return false;
    const QString stem = file.completeBaseName();
    const QString wantedStem = wanted.completeBaseName();
    if (!stem.startsWith(wantedStem))
        return false;
    static const QRegularExpression collisionCounts(QStringLiteral("^( \\(\\d+\\))*$"));
    return collisionCounts.match(QStringView(stem).sliced(wantedStem.size())).hasMatch();
}
