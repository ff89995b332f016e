#pragma once

#include <QString>

class QIODevice;

// One line of progress kept under the log on a terminal: rewritten in place, wiped
// before anything else is printed and at the end. Anywhere but on a terminal it
// writes nothing at all, so redirected output stays exactly the log.
class StatusLine {
public:
    // `width` is the terminal's; longer text is cut so the line never wraps.
    StatusLine(QIODevice &device, bool terminal, int width = 80);
    ~StatusLine();
    StatusLine(const StatusLine &) = delete;
    StatusLine &operator=(const StatusLine &) = delete;

    // Shows `text` (an empty text wipes the line).
    void show(const QString &text);
    // Wipes the line for other output; restore() puts it back.
    void clear();
    void restore();

private:
    void write(const QString &text);

    QIODevice &m_device;
    const bool m_terminal;
    const int m_width;
    QString m_text;
    bool m_visible = false;
};
