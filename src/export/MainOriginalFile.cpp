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

const QString editedSuffix = QStringLiteral("_edited");

// Collision counts the tool adds to a taken name: " (1)", " (2)" …
const QRegularExpression &collisionCounts() {
    static const QRegularExpression counts(QStringLiteral("( \\(\\d+\\))*$"));
    return counts;
}

// `stem` is `wanted`, then nothing but collision counts.
bool isStemOrCounted(const QString &stem, const QString &wanted) {
    return stem.startsWith(wanted) &&
           collisionCounts().match(QStringView(stem).sliced(wanted.size())).capturedStart() == 0;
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
                           asWritten(originalFilename).completeBaseName() + editedSuffix);
}

bool isNamedAsEdit(const QString &fileName) {
    return QFileInfo(fileNameKey(fileName))
        .completeBaseName()
        .remove(collisionCounts())
        .endsWith(editedSuffix);
}
