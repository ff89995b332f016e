#include "platform/JsonRecordFile.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringView>

namespace {

// Where the object opening at a brace closes (-1 when the text ends first). Braces
// inside strings do not count. One scan answers for every object it passes through
// as well, so a text of many unclosed objects is read once, not once per object.
class ClosingBraces {
public:
    explicit ClosingBraces(QStringView text)
        : m_text(text) {}

    qsizetype of(qsizetype open) {
        if (!m_known.contains(open))
            scanFrom(open);
        return m_known.value(open);
    }

private:
    void scanFrom(qsizetype open) {
        QList<qsizetype> opened;
        bool inString = false;
        for (qsizetype i = open; i < m_text.size(); ++i) {
            const QChar c = m_text[i];
            if (inString) {
                if (c == u'\\')
                    ++i;
                else if (c == u'"')
                    inString = false;
            } else if (c == u'"') {
                inString = true;
            } else if (c == u'{') {
                opened.append(i);
            } else if (c == u'}') {
                m_known.insert(opened.takeLast(), i);
                if (opened.isEmpty())
                    return;
            }
        }
        for (const qsizetype unclosed : std::as_const(opened))
            m_known.insert(unclosed, -1);
    }

    QStringView m_text;
    QHash<qsizetype, qsizetype> m_known;
};

// The records of a damaged file that still read on their own: every `"key": {…}` whose
// object is complete and decodes as the record filed under that key, wherever it lies
// in the text. A truncated tail or garbage between members costs only what it hit.
QHash<QString, RecordFields> recoverRecords(const QByteArray &data, const RecordLayout &layout) {
    static const QRegularExpression memberStart(QStringLiteral(R"("(?:[^"\\]++|\\.)*+"\s*+:\s*+\{)"));
    const QString text = QString::fromUtf8(data);
    QHash<QString, RecordFields> recovered;
    ClosingBraces closingBraces(text);
    qsizetype from = 0;
    for (;;) {
        // Text decoded from UTF-8 is valid UTF-16: checking it again at every match would
        // read the whole text once per member.
        const QRegularExpressionMatch match =
            memberStart.match(text, from, QRegularExpression::NormalMatch,
                              QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!match.hasMatch())
            break;
        const qsizetype open = match.capturedEnd() - 1;
        const qsizetype close = closingBraces.of(open);
        std::optional<QHash<QString, RecordFields>> one;
        if (close >= 0) {
            const QString member = text.mid(match.capturedStart(), close + 1 - match.capturedStart());
            one = JsonRecordCodec::decode((QLatin1Char('{') + member + QLatin1Char('}')).toUtf8(), layout);
        }
        if (one)
            recovered.insert(*one);
        from = one ? close + 1 : open + 1;
    }
    return recovered;
}

} // namespace

JsonRecordFile::JsonRecordFile(const QString &filePath, RecordLayout layout, UnreadableRecords whenUnreadable)
    : m_filePath(filePath)
    , m_layout(layout)
    , m_whenUnreadable(whenUnreadable) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
}

QHash<QString, RecordFields> JsonRecordFile::load() {
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    QByteArray data;
    if (file.open(QIODevice::ReadOnly)) {
        data = file.readAll();
        if (std::optional<QHash<QString, RecordFields>> records = JsonRecordCodec::decode(data, m_layout))
            return *records;
    }
    QHash<QString, RecordFields> recovered;
    if (m_whenUnreadable == UnreadableRecords::RecoverReadable)
        recovered = recoverRecords(data, m_layout);
    m_unreadable = UnreadableRecordFile{m_filePath, SafeFile::asideName(m_filePath), recovered.size()};
    m_unreadableOnDisk = true;
    return recovered;
}

Status JsonRecordFile::save(const QList<RecordFields> &records) {
    // Until the old file is safely aside, overwriting it would destroy it.
    if (m_unreadableOnDisk) {
        if (const Status moved = moveUnreadableAside(); !moved)
            return moved;
        m_unreadableOnDisk = false;
    }
    return SafeFile::writeAtomically(m_filePath, JsonRecordCodec::encode(records, m_layout));
}

// To the name the load announced, unless something has taken it since.
Status JsonRecordFile::moveUnreadableAside() {
    if (!QFileInfo::exists(m_filePath))
        return {};
    if (QFileInfo::exists(m_unreadable->keptAs))
        m_unreadable->keptAs = SafeFile::asideName(m_filePath);
    if (!QFile::rename(m_filePath, m_unreadable->keptAs))
        return Error{QStringLiteral("Cannot move %1 aside to %2").arg(m_filePath, m_unreadable->keptAs)};
    return {};
}
