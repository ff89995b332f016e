/*
 * Builds and checks the names used for exported files: the year/month folder from a timestamp, the
 * file name from the library's original name, and the stem/suffix split that destinationName and
 * rawFileName rely on. checkTemplate accepts a template only when all its fields are known and the
 * text equals the single supported template for its option.
 */
#include "ExportNaming.h"

#include <QRegularExpression>
#include <QStringList>

#include <ctime>

namespace ExportNaming {

namespace {

// A dot at the start or at the end does not begin a suffix. ".profile" and "notes." have no
// suffix, while "a.tar.gz" splits into "a.tar" and ".gz".
qsizetype suffixStart(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && dot < name.size() - 1 ? dot : -1;
}

} // namespace

Status checkTemplate(const QString &option, const QString &text) {
    static const QStringList known{QStringLiteral("created.year"), QStringLiteral("created.strftime"),
                                   QStringLiteral("original_name")};
    // Captures a field's name up to its first comma, so "{created.strftime,%B}" yields
    // created.strftime.
    static const QRegularExpression field(QStringLiteral(R"(\{([^{},]*)[^{}]*\})"));
    for (const QRegularExpressionMatch &match : field.globalMatch(text)) {
        if (!known.contains(match.captured(1)))
            return Error(QStringLiteral("Invalid value for '%1': Invalid template '%2': unknown field '%3'")
                             .arg(option, text, match.captured(1)),
                         2);
    }
    const QString supported = option == QLatin1String("--directory") ? directoryTemplate : filenameTemplate;
    if (text != supported)
        return Error(QStringLiteral("Invalid value for '%1': osxphotos-standin supports only '%2'")
                         .arg(option, supported),
                     2);
    return {};
}

QString folder(qint64 wallClockSeconds) {
    const std::time_t time = std::time_t(wallClockSeconds);
    std::tm parts{};
    // gmtime_r reads the seconds as UTC, so 0 gives 1970 and January's name. The name comes from
    // strftime's %B in the current C locale.
    gmtime_r(&time, &parts);
    char month[128] = {};
    std::strftime(month, sizeof month, "%B", &parts);
    return QString::number(qint64(parts.tm_year) + 1900) + QLatin1Char('/') + QString::fromLocal8Bit(month);
}

QString fileName(const QString &originalName) {
    // Stem plus suffix is the whole name again; only the "/" needs replacing. The tool
    // composes the name, however the library kept it.
    return originalName.normalized(QString::NormalizationForm_C).replace(QLatin1Char('/'), QLatin1Char(':'));
}

// With ".dng", "IMG (1).jpg" gives "IMG (1).dng", keeping any number that destinationName added.
QString rawFileName(const QString &exportedName, const QString &rawSuffix) {
    return stem(exportedName) + rawSuffix;
}

QString stem(const QString &name) {
    const qsizetype dot = suffixStart(name);
    return dot < 0 ? name : name.left(dot);
}

QString suffix(const QString &name) {
    const qsizetype dot = suffixStart(name);
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace ExportNaming
