#pragma once

#include <QByteArray>
#include <QStringList>

// Turns the bytes of one output pipe into text lines. A line is decoded only once its
// newline has arrived (or the pipe has closed), so a character whose UTF-8 bytes
// straddle two reads stays whole. Empty lines and lines that are not UTF-8 are dropped.
class OutputLineSplitter {
public:
    // The lines completed by `bytes`; an unterminated tail waits for the next call.
    QStringList take(const QByteArray &bytes);
    // The tail left when the pipe has closed.
    QStringList finish();

private:
    QByteArray m_pending;
};
