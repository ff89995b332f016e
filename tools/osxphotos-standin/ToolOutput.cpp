/*
 * Writes the tool's console lines. Each line is UTF-8 with a newline, flushed at once so stdout
 * and stderr interleave in the order written. Markup tags are stripped from echoed and verbose
 * text, and verbose lines mentioning errors or warnings get a symbol. wrappedToStderr breaks text
 * at 80 columns before writing it.
 */
#include "ToolOutput.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace ToolOutput {

namespace {

void writeLine(std::FILE *stream, const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString withoutMarkup(const QString &text) {
    // A tag is "[" followed by a lowercase letter, #, / or @, up to the next "]"; the backslashes
    // just before it are captured to tell escapes.
    static const QRegularExpression tag(QStringLiteral(R"((\\*)\[([a-z#/@][^\[]*?)\])"));
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : tag.globalMatch(text)) {
        out += QStringView(text).mid(from, match.capturedStart() - from);
        const qsizetype backslashes = match.capturedLength(1);
        out += QString(backslashes / 2, QLatin1Char('\\'));
        // For example, "\[bold]" keeps "[bold]" as text, while "\\[bold]" keeps one backslash and
        // drops the tag.
        if (backslashes % 2 == 1)
            out += QLatin1Char('[') + match.captured(2) + QLatin1Char(']');
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString verboseText(const QString &line) {
    const QString text = withoutMarkup(line);
    // The match is case-insensitive and can fall anywhere in the line, and "error" is tested
    // first, so a line with both words gets the error symbol.
    if (text.contains(QLatin1String("error"), Qt::CaseInsensitive))
        return QStringLiteral("\u274C\uFE0F  ") + text;
    if (text.contains(QLatin1String("warning"), Qt::CaseInsensitive))
        return QStringLiteral("\u26A0\uFE0F  ") + text;
    return text;
}

void verbose(const QString &line) {
    writeLine(stdout, verboseText(line));
}

void echo(const QString &line) {
    writeLine(stdout, withoutMarkup(line));
}

void plain(const QString &line) {
    writeLine(stdout, line);
}

void toStderr(const QString &line) {
    writeLine(stderr, line);
}

QStringList richWrapped(const QString &line, int width) {
    static const QRegularExpression word(QStringLiteral("\\s*\\S+\\s*"));
    QList<qsizetype> breaks;
    qsizetype position = 0;
    for (const QRegularExpressionMatch &match : word.globalMatch(line)) {
        qsizetype start = match.capturedStart();
        const QString text = match.captured();
        qsizetype length = text.size(); // without its trailing space
        while (length > 0 && text.at(length - 1).isSpace())
            --length;
        // A word fits when its end, not counting its trailing spaces, stays within the width. For
        // example, at width 10 in "hello world", "hello " brings the position to 6; "world" would
        // end at 11, so a break goes before it.
        if (position + length <= width) {
            position += text.size();
        } else if (length > width) {
            // Cut into pieces of a line each; the last one starts the next line.
            for (qsizetype cut = 0; cut < text.size(); cut += width) {
                if (start > 0)
                    breaks.append(start);
                position = std::min<qsizetype>(width, text.size() - cut);
                start += position;
            }
        } else if (position > 0 && start > 0) {
            breaks.append(start);
            position = text.size();
        }
    }
    QStringList lines;
    qsizetype from = 0;
    for (const qsizetype at : std::as_const(breaks)) {
        lines.append(line.mid(from, at - from));
        from = at;
    }
    // Text after the last break is always a line, so empty input yields one empty line.
    lines.append(line.mid(from));
    return lines;
}

void wrappedToStderr(const QString &text) {
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        for (const QString &piece : richWrapped(line, 80))
            toStderr(piece);
    }
}

void usageError(const QString &command, const QString &message) {
    // An empty command gives the top-level usage; otherwise the usage and the help hint both name
    // the command.
    const QString usage = command.isEmpty()
                              ? QStringLiteral("Usage: osxphotos [OPTIONS] COMMAND [ARGS]...")
                              : QStringLiteral("Usage: osxphotos %1 [OPTIONS] DEST").arg(command);
    const QString name =
        command.isEmpty() ? QStringLiteral("osxphotos") : QStringLiteral("osxphotos ") + command;
    toStderr(usage);
    toStderr(QStringLiteral("Try '%1 -h' for help.").arg(name));
    toStderr(QString());
    toStderr(QStringLiteral("Error: ") + message);
}

} // namespace ToolOutput
