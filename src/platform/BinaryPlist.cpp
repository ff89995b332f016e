/*
 * Reads and writes binary property lists just far enough for one integer in a top-level
 * dictionary. Reader validates the 32-byte trailer, then resolves object references through the
 * offset table to headers, strings and integers, bounds-checking each read; integerForKey() drives
 * it over the dictionary's key and value references. dictionaryWithInteger() writes three objects,
 * an offset table and a trailer that Reader accepts.
 */
#include "platform/BinaryPlist.h"

#include <QList>

#include <optional>

namespace BinaryPlist {

namespace {

// The "bplist00" magic before the first object; no object offset may fall inside it.
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;

// Object markers (high nibble of an object's first byte).
constexpr int markerInteger = 0x1;
constexpr int markerAsciiString = 0x5;
constexpr int markerUtf16String = 0x6;
constexpr int markerDictionary = 0xD;

// Reads the format's objects with every offset and length checked against the data.
class Reader {
public:
    explicit Reader(const QByteArray &data)
        : m_data(data) {}

    // Must succeed before any other call, since it sets the widths, count and table position the
    // rest depends on.
    bool readTrailer() {
        // Only the first seven magic bytes are checked, so any version digit after "bplist0" is
        // read.
        if (m_data.size() < headerSize + trailerSize || !m_data.startsWith("bplist0"))
            return false;
        // Trailer layout from t: six unused bytes, offset width, reference width, then object
        // count, top object and offset-table position as 8-byte big-endian numbers.
        const qsizetype t = m_data.size() - trailerSize;
        m_offsetSize = byteAt(t + 6);
        m_refSize = byteAt(t + 7);
        const std::optional<quint64> count = bigEndian(t + 8, 8);
        const std::optional<quint64> top = bigEndian(t + 16, 8);
        const std::optional<quint64> table = bigEndian(t + 24, 8);
        if (!count || !top || !table || m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 ||
            m_refSize > 8)
            return false;
        m_objectCount = *count;
        m_topObject = *top;
        m_offsetTable = *table;
        // The offset table must lie wholly between the header and the trailer: with t = 100, table
        // at 76 and width 8, at most 3 objects fit.
        return m_objectCount > 0 && m_topObject < m_objectCount && m_offsetTable < quint64(t) &&
               m_objectCount <= (quint64(t) - m_offsetTable) / m_offsetSize;
    }

    quint64 topObject() const { return m_topObject; }
    int refSize() const { return m_refSize; }

    // Offset of object `ref` in the data.
    std::optional<qsizetype> objectOffset(quint64 ref) const {
        if (ref >= m_objectCount)
            return std::nullopt;
        const std::optional<quint64> offset =
            bigEndian(qsizetype(m_offsetTable + ref * m_offsetSize), m_offsetSize);
        // An object must start after the magic and before the offset table.
        if (!offset || *offset < quint64(headerSize) || *offset >= m_offsetTable)
            return std::nullopt;
        return qsizetype(*offset);
    }

    // An object's marker nibble, its element count and where its contents start.
    struct Header {
        int marker = 0;
        quint64 count = 0;
        qsizetype contents = 0;
    };

    std::optional<Header> header(qsizetype offset) const {
        if (offset >= m_data.size())
            return std::nullopt;
        const int byte = byteAt(offset);
        // The high nibble is the marker, the low one the count; e.g. 0xD2 is a dictionary of 2
        // pairs whose contents start at offset + 1.
        Header h{byte >> 4, quint64(byte & 0xF), offset + 1};
        // For integers the low nibble is the log2 of the width, not a count, and is returned as
        // is.
        if (h.marker == markerInteger)
            return h;
        // A nibble of 0xF means 15 or more: e.g. 5F 10 14 is an ASCII string of 20 characters
        // starting three bytes after the marker.
        if (h.count == 0xF) {
            // The count follows as an integer object.
            if (h.contents >= m_data.size() || byteAt(h.contents) >> 4 != markerInteger)
                return std::nullopt;
            const int width = 1 << (byteAt(h.contents) & 0xF);
            const std::optional<quint64> count = bigEndian(h.contents + 1, width);
            if (!count || width > 8)
                return std::nullopt;
            h.count = *count;
            h.contents += 1 + width;
        }
        return h;
    }

    std::optional<quint64> ref(qsizetype offset) const { return bigEndian(offset, m_refSize); }

    std::optional<QString> string(quint64 objectRef) const {
        const std::optional<qsizetype> offset = objectOffset(objectRef);
        const std::optional<Header> h = offset ? header(*offset) : std::nullopt;
        // The count is capped at the data size before doubling for UTF-16, so the length cannot
        // overflow.
        if (!h || h->count > quint64(m_data.size()) ||
            !fits(h->contents, h->count * (h->marker == markerUtf16String ? 2 : 1)))
            return std::nullopt;
        if (h->marker == markerAsciiString)
            return QString::fromLatin1(m_data.constData() + h->contents, qsizetype(h->count));
        if (h->marker != markerUtf16String)
            return std::nullopt;
        QString text(qsizetype(h->count), Qt::Uninitialized);
        for (quint64 i = 0; i < h->count; ++i)
            text[qsizetype(i)] = QChar(char16_t(*bigEndian(h->contents + qsizetype(2 * i), 2)));
        return text;
    }

    std::optional<qint64> integer(quint64 objectRef) const {
        const std::optional<qsizetype> offset = objectOffset(objectRef);
        if (!offset || byteAt(*offset) >> 4 != markerInteger)
            return std::nullopt;
        // The low nibble is log2 of the byte width: 0x11 is a 2-byte integer, 0x13 an 8-byte one.
        const int width = 1 << (byteAt(*offset) & 0xF);
        // 16-byte integers hold a 64-bit value in their low half.
        const qsizetype start = *offset + 1 + (width == 16 ? 8 : 0);
        const std::optional<quint64> value = bigEndian(start, width == 16 ? 8 : width);
        if (!value || width > 16)
            return std::nullopt;
        // Shorter integers are unsigned; those of 8 bytes signed, which the cast keeps.
        return qint64(*value);
    }

    // Whether `count` items of `width` bytes from `offset` lie inside the data; a count
    // beyond the data's size cannot, and would overflow the offsets computed from it.
    bool holds(qsizetype offset, quint64 count, int width) const {
        return count <= quint64(m_data.size()) && fits(offset, count * quint64(width));
    }

private:
    int byteAt(qsizetype offset) const { return static_cast<unsigned char>(m_data.at(offset)); }

    bool fits(qsizetype offset, quint64 length) const {
        // length is compared with the remaining size rather than added to offset, so a huge length
        // cannot wrap around.
        return offset >= 0 && offset <= m_data.size() && length <= quint64(m_data.size() - offset);
    }

    // Reads 1 to 8 bytes most significant first: 01 2C gives 300.
    std::optional<quint64> bigEndian(qsizetype offset, int width) const {
        if (width < 1 || width > 8 || !fits(offset, quint64(width)))
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | quint64(byteAt(offset + i));
        return value;
    }

    const QByteArray &m_data;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_offsetTable = 0;
};

void appendBigEndian(QByteArray &out, quint64 value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

} // namespace

// Every structural fault gives the same notReadable error; only a wrong value type or a missing
// key gets its own message.
Result<qint64> integerForKey(const QByteArray &data, const QString &key) {
    const Error notReadable{QStringLiteral("not a readable binary property list")};
    Reader reader(data);
    if (!reader.readTrailer())
        return notReadable;
    const std::optional<qsizetype> topOffset = reader.objectOffset(reader.topObject());
    const std::optional<Reader::Header> top = topOffset ? reader.header(*topOffset) : std::nullopt;
    // A dictionary lists its key references, then its value references.
    const qsizetype refSize = reader.refSize();
    // The whole key and value reference lists must fit before any is read, so the loop's ref()
    // calls stay in range.
    if (!top || top->marker != markerDictionary || !reader.holds(top->contents, top->count, 2 * int(refSize)))
        return notReadable;
    for (quint64 i = 0; i < top->count; ++i) {
        const std::optional<quint64> keyRef = reader.ref(top->contents + qsizetype(i) * refSize);
        if (!keyRef)
            return notReadable;
        const std::optional<QString> name = reader.string(*keyRef);
        // Keys that are not strings are skipped; the first key equal to `key` decides the result.
        if (!name || *name != key)
            continue;
        const std::optional<quint64> valueRef =
            reader.ref(top->contents + qsizetype(top->count + i) * refSize);
        const std::optional<qint64> number = valueRef ? reader.integer(*valueRef) : std::nullopt;
        // A matching key whose value is not an integer is an error rather than a reason to look
        // further.
        if (!number)
            return Error{QStringLiteral("%1 is not an integer").arg(key)};
        return *number;
    }
    return Error{QStringLiteral("no %1 entry").arg(key)};
}

QByteArray dictionaryWithInteger(const QString &key, qint64 value) {
    const QByteArray keyBytes = key.toLatin1();
    QByteArray out("bplist00");
    QList<qsizetype> offsets;

    // Object 0: the dictionary (key ref 1, value ref 2).
    offsets.append(out.size());
    // 0xD1: a dictionary of one pair, with 1-byte references to objects 1 and 2.
    out.append(char(markerDictionary << 4 | 1));
    out.append(char(1));
    out.append(char(2));

    // Object 1: the key as an ASCII string.
    offsets.append(out.size());
    // Lengths up to 14 fit in the marker, e.g. "PLModelVersion" gives 0x5E; longer keys write 0x5F
    // and an 8-byte length integer.
    if (keyBytes.size() < 0xF) {
        out.append(char(markerAsciiString << 4 | int(keyBytes.size())));
    } else {
        out.append(char(markerAsciiString << 4 | 0xF));
        out.append(char(markerInteger << 4 | 3));
        appendBigEndian(out, quint64(keyBytes.size()), 8);
    }
    out.append(keyBytes);

    // Object 2: the value as an 8-byte integer.
    offsets.append(out.size());
    out.append(char(markerInteger << 4 | 3));
    // A negative value is stored as its two's complement and read back signed by integer().
    appendBigEndian(out, quint64(value), 8);

    const qsizetype offsetTable = out.size();
    for (qsizetype offset : offsets)
        appendBigEndian(out, quint64(offset), 8);

    // Trailer: 6 unused bytes, offset size, reference size, object count, top object, table offset.
    out.append(QByteArray(6, '\0'));
    // Offset width 8 and reference width 1 match what was written above; the top object is 0, the
    // dictionary.
    out.append(char(8));
    out.append(char(1));
    appendBigEndian(out, quint64(offsets.size()), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, quint64(offsetTable), 8);
    return out;
}

} // namespace BinaryPlist
