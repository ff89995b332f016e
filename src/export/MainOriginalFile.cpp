#include "export/MainOriginalFile.h"

#include "platform/FileNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The tool writes composed names; the library may keep the original's name decomposed.
QFileInfo asWritten(const QString &originalFilename) {
    QString original = fileNameKey(originalFilename);
    original.replace(QLatin1Char('/'), QLatin1Char(':'));
    return QFileInfo(original);
}

// `stem` is `wanted`, then nothing but collision counts (" (1)", " (2)" …).
bool isStemOrCounted(const QString &stem, const QString &wanted) {
    if (!stem.startsWith(wanted))
        return false;
    static const QRegularExpression collisionCounts(QStringLiteral("^( \\(\\d+\\))*$"));
    return collisionCounts.match(QStringView(stem).sliced(wanted.size())).hasMatch();
}

} // namespace

bool isCopyOfOriginal(const QString &fileName, const QString &originalFilename) {
    const QFileInfo file(fileNameKey(fileName));
    const QFileInfo wanted = asWritten(originalFilename);
    return file.suffix() == wanted.suffix() &&
           isStemOrCounted(file.completeBaseName(), wanted.completeBaseName());
}

bool isCopyOfEdit(const QString &fileName, const QString &originalFilename) {
    const QFileInfo file(fileNameKey(fileName));
    return isStemOrCounted(file.completeBaseName(),
                           asWritten(originalFilename).completeBaseName() + QStringLiteral("_edited"));
}
