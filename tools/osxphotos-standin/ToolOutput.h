#pragma once

#include <QString>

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

// click's usage error: usage line, hint, blank line, "Error: <message>".
void usageError(const QString &command, const QString &message);

// The text as rich prints it: "[tag]" pieces beginning with a lower-case letter,
// "#", "/" or "@" are markup and vanish; backslashes escape them.
QString withoutMarkup(const QString &text);
// The verbose form of a line, without markup, with its mark.
QString verboseText(const QString &line);

} // namespace ToolOutput
