/*
 * Sorts each line the export tool prints into a ToolLineKind by the words before the line's first
 * path, and rewrites the tool's closing figures for a person. withoutMarker and split reduce a
 * line to lower-case words and a composed-form path. readStandardOutputLine and
 * readStandardErrorLine then test those words in a fixed order. StandardErrorReader keeps one flag
 * across calls, so standard error lines must reach it in the order they came.
 */
#include "export/ToolOutputLine.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringView>

#include <initializer_list>

namespace {

// "❌️  " or "⚠️  " before a line's text.
QStringView withoutMarker(QStringView line) {
    // Each marker is one UTF-16 unit, so one unit is dropped, then the optional selector after it;
    // a line with neither marker comes back untrimmed.
    if (!line.startsWith(QChar(0x274C)) && !line.startsWith(QChar(0x26A0)))
        return line;
    line = line.mid(1);
    if (line.startsWith(QChar(0xFE0F))) // emoji presentation selector
        line = line.mid(1);
    return line.trimmed();
}

// The tool says these on every run, about where its database lives and about a search
// index Photos keeps only on a Mac; they are not news.
bool isRoutineNotice(const QString &lower) {
    return (lower.contains(QLatin1String("export database")) &&
            (lower.contains(QLatin1String("different directory")) ||
             lower.contains(QLatin1String("but found")))) ||
           lower.contains(QLatin1String("could not find search db"));
}

struct SplitLine {
    QString words; // lower case
    QString path;
};

SplitLine split(const QString &line) {
    const QStringView text = withoutMarker(line);
    // Words end at the first '/', so 'Exported photo.jpg to /Volumes/A/photo.jpg' gives the words
    // 'exported photo.jpg to ' and the path '/Volumes/A/photo.jpg'; a line with no slash is all
    // words and no path.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {text.toString().toLower(), {}};
    return {text.left(slash).toString().toLower(),
            text.mid(slash).trimmed().toString().normalized(QString::NormalizationForm_C)};
}

bool startsWithAny(const QString &words, std::initializer_list<QLatin1String> prefixes) {
    for (const QLatin1String prefix : prefixes) {
        if (words.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

QString summaryInWords(const QString &line) {
    static const QRegularExpression figure(
        QStringLiteral("(exported|updated|skipped|missing|error): (\\d+)"));
    static const QList<std::pair<QString, QString>> words = {
        {QStringLiteral("exported"), QStringLiteral("%1 files copied")},
        {QStringLiteral("updated"), QStringLiteral("%1 copied again")},
        {QStringLiteral("skipped"), QStringLiteral("%1 already there")},
        {QStringLiteral("missing"), QStringLiteral("%1 missing")},
        {QStringLiteral("error"), QStringLiteral("%1 errors")},
    };
    QHash<QString, QString> found;
    // Every 'key: N' pair anywhere in the line is gathered; a key said twice keeps its last
    // figure.
    for (QRegularExpressionMatchIterator it = figure.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found.insert(match.captured(1), match.captured(2));
    }
    if (!line.trimmed().startsWith(QLatin1String("Processed:")) || found.isEmpty())
        return line;
    QStringList parts;
    // Parts follow the table's order, not the line's, and an 'updated' of 0 is left out, so
    // 'exported: 56, updated: 0, missing: 6' reads 'Export tool: 56 files copied, 6 missing'.
    for (const auto &[key, phrase] : words)
        if (found.contains(key) &&
            !(key == QLatin1String("updated") && found.value(key) == QLatin1String("0")))
            parts.append(phrase.arg(found.value(key)));
    return QStringLiteral("Export tool: ") + parts.join(QStringLiteral(", "));
}

ToolLine readStandardOutputLine(const QString &line) {
    // Routine notices go first, so their wording can never count as an error or a warning.
    if (isRoutineNotice(line.toLower()))
        return {};
    const SplitLine parts = split(line);
    const QString &words = parts.words;
    if (words.startsWith(QLatin1String("processed:")))
        return {ToolLineKind::Summary, {}};
    // Per-photo progress lines carry the photo's name, which may say anything.
    if (startsWithAny(words,
                      {QLatin1String("exporting"), QLatin1String("skipped"), QLatin1String("skipping")}))
        return {};
    // When the words begin with 'exported', a file line wins before the error and warning tests;
    // with 'exported' elsewhere in the words, it counts only once neither test matched.
    const bool namesExportedFile = words.contains(QLatin1String("exported")) &&
                                   !words.contains(QLatin1String("skip")) && !parts.path.isEmpty();
    if (namesExportedFile && words.startsWith(QLatin1String("exported")))
        return {ToolLineKind::ExportedFile, parts.path};
    if (words.contains(QLatin1String("error")))
        return {ToolLineKind::Error, {}};
    if (words.contains(QLatin1String("warning")))
        return {ToolLineKind::Warning, {}};
    if (namesExportedFile)
        return {ToolLineKind::ExportedFile, parts.path};
    return {};
}

ToolLineKind readStandardErrorLine(const QString &line) {
    if (isRoutineNotice(line.toLower()))
        return ToolLineKind::Unshown;
    const QString words = split(line).words;
    if (words.contains(QLatin1String("error")))
        return ToolLineKind::Error;
    if (words.contains(QLatin1String("warning")) || words.contains(QLatin1String("export")) ||
        words.contains(QLatin1String("download")))
        return ToolLineKind::Notice;
    return ToolLineKind::Unshown;
}

ToolLineKind StandardErrorReader::read(const QString &line) {
    const QString words = split(line).words;
    // While in a crash, every line, routine or not, is ErrorDetail until the one asking for a bug
    // report, which is Unshown and ends the crash.
    if (m_inCrash) {
        // What follows the message and the crash log's place asks for a bug report.
        m_inCrash = !words.startsWith(QLatin1String("please file a bug report"));
        return m_inCrash ? ToolLineKind::ErrorDetail : ToolLineKind::Unshown;
    }
    // The announcing line sets the flag and is then judged like any other standard error line; the
    // flag affects only the lines after it.
    m_inCrash = words.startsWith(QLatin1String("something went wrong"));
    return readStandardErrorLine(line);
}
