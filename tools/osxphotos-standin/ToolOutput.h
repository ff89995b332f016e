#pragma once

#include <QString>
#include <QStringList>

// What osxphotos prints, shaped as it prints it. Every line is flushed at once so
// a reader of the pipe sees it while the export runs.
namespace ToolOutput {

// A --verbose line: rendered by rich (markup removed) and marked "❌️  " when it
// mentions an error, "⚠️  " when it mentions a warning, whatever the reason,
// file names included.
void verbose(const QString &line);
// A line echoed through rich: markup removed, never marked.
void echo(const QString &line);
void plain(const QString &line);
void toStderr(const QString &line);
// Text printed through rich on standard error, which wraps it at 80 columns: between
// words where it can (a line keeps its trailing space), a word longer than a line is cut.
void wrappedToStderr(const QString &text);
// Where rich breaks a line of text `width` columns wide.
QStringList richWrapped(const QString &line, int width);

// click's usage error: usage line, hint, blank line, "Error: <message>".
void usageError(const QString &command, const QString &message);

// The text as rich prints it: "[tag]" pieces beginning with a lower-case letter,
// "#", "/" or "@" are markup and vanish; backslashes escape them.
QString withoutMarkup(const QString &text);
// The verbose form of a line, without markup, with its mark.
QString verboseText(const QString &line);

} // namespace ToolOutput
