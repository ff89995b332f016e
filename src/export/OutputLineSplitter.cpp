/*
 * Splits pipe bytes at newlines into UTF-8 lines, holding any unterminated tail in m_pending until
 * more bytes arrive or finish is called.
 */
#include "export/OutputLineSplitter.h"

#include <QStringDecoder>

namespace {

bool isNewline(char c) {
    return c == '\n' || c == '\r';
}

QStringList decodedLines(QByteArrayView bytes) {
    QStringList lines;
    qsizetype start = 0;
    // Runs one past the end so a last piece with no newline is emitted too; "\r\n" makes an empty
    // piece that the i > start check drops.
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && !isNewline(bytes[i]))
            continue;
        if (i > start) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString line = decoder.decode(bytes.sliced(start, i - start));
            if (!decoder.hasError())
                lines.append(line);
        }
        start = i + 1;
    }
    return lines;
}

} // namespace

QStringList OutputLineSplitter::take(const QByteArray &bytes) {
    m_pending += bytes;
    qsizetype end = m_pending.size();
    // Backs up to just after the last newline; with none, end stays 0 and every byte stays
    // pending.
    while (end > 0 && !isNewline(m_pending[end - 1]))
        --end;
    const QStringList lines = decodedLines(QByteArrayView(m_pending).first(end));
    m_pending.remove(0, end);
    return lines;
}

QStringList OutputLineSplitter::finish() {
    const QStringList lines = decodedLines(m_pending);
    m_pending.clear();
    return lines;
}
