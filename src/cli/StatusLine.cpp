/*
 * Draws a single rewritable line on a terminal. show trims the text to the width and skips
 * unchanged text; clear and restore wipe the line and put it back, tracking whether it is on
 * screen so a wipe is written only when needed.
 */
#include "cli/StatusLine.h"

#include <QIODevice>

#include <algorithm>

namespace {

// Carriage return, then erase to the end of the line.
const QString wipe = QStringLiteral("\r\033[K");

} // namespace

StatusLine::StatusLine(QIODevice &device, bool terminal, int width)
    : m_device(device)
    , m_terminal(terminal)
    , m_width(std::max(width, 2)) {}

StatusLine::~StatusLine() {
    clear();
}

void StatusLine::show(const QString &text) {
    // Trimmed text always stays shorter than the width. With width 10, a 12-character text becomes
    // its first 8 characters plus "…", 9 in all, and a text of exactly 10 characters is cut the
    // same way.
    const QString fitted = text.size() < m_width ? text : text.left(m_width - 2) + QChar(0x2026);
    if (fitted == m_text)
        return;
    m_text = fitted;
    if (m_text.isEmpty())
        clear();
    else
        restore();
}

void StatusLine::clear() {
    if (!m_visible)
        return;
    m_visible = false;
    write(wipe);
}

void StatusLine::restore() {
    // Off a terminal m_visible never becomes true, so clear also writes nothing.
    if (!m_terminal || m_text.isEmpty())
        return;
    m_visible = true;
    write(wipe + m_text);
}

void StatusLine::write(const QString &text) {
    m_device.write(text.toUtf8());
}
