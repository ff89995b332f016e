/*
 * Chooses the relative path for a photo's file inside the export destination, consulting both the
 * export database records and the entries on disk. The wanted name is kept when the database gives
 * it to the same uuid, or when neither the database nor the disk has it. Otherwise, a numbered
 * "stem (N)" name is reused or made up.
 */
#include "DestinationName.h"

#include "ExportNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>

namespace {

// lstat does not follow links, so even a dangling symlink counts as an existing name.
bool existsOnDisk(const QString &path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString stemKey(const QString &name) {
    return normalizedExportPath(ExportNaming::stem(name));
}

} // namespace

Result<QString> destinationName(ExportStateDb &db, const QString &destination, const QString &folder,
                                const QString &name, const QString &uuid) {
    const QString wanted = folder + QLatin1Char('/') + name;
    if (const std::optional<ExportRecord> record = db.record(wanted)) {
        if (record->uuid == uuid)
            return wanted;
    } else if (!existsOnDisk(destination + QLatin1Char('/') + wanted)) {
        return wanted;
    }

    const Result<QList<ExportRecord>> records = db.recordsInFolder(folder);
    if (!records)
        return records.error();
    const QString stem = ExportNaming::stem(name);
    const QString suffix = ExportNaming::suffix(name);
    const QRegularExpression increment(
        QStringLiteral("^%1 \\(\\d+\\)%2$")
            .arg(QRegularExpression::escape(stem), QRegularExpression::escape(suffix)),
        QRegularExpression::CaseInsensitiveOption);
    QSet<QString> takenStems;
    for (const ExportRecord &record : *records) {
        const QString recordName = QFileInfo(record.filepath).fileName();
        // A record for this uuid whose name is a numbered form of the wanted name, in any case, is
        // returned, so a repeat export keeps its earlier path.
        if (record.uuid == uuid && increment.match(recordName).hasMatch())
            return record.filepath;
        takenStems.insert(stemKey(recordName));
    }
    const QStringList entries =
        QDir(destination + QLatin1Char('/') + folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        takenStems.insert(stemKey(entry));
    // Stems taken by records and by folder entries are compared through normalizedExportPath. The
    // set is finite, so the loop ends. With IMG and "IMG (1)" taken, IMG.jpg becomes "IMG
    // (2).jpg".
    for (int count = 1;; ++count) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(stem).arg(count);
        if (!takenStems.contains(normalizedExportPath(candidate)))
            return QString(folder + QLatin1Char('/') + candidate + suffix);
    }
}
