// The binary property list reader on any bytes, and on what our sample-library writer
// produces for a key and value taken from the input: that one must read back whole.
#include "platform/BinaryPlist.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const QString modelVersionKey = QStringLiteral("PLModelVersion");

void checkWrittenReadsBack(const QString &key, qint64 value) {
    const Result<qint64> read =
        BinaryPlist::integerForKey(BinaryPlist::dictionaryWithInteger(key, value), key);
    if (!read || read.value() != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Whatever a damaged library holds: a value or an error, nothing else.
    const Result<qint64> version = BinaryPlist::integerForKey(bytes, modelVersionKey);
    if (version)
        checkWrittenReadsBack(modelVersionKey, version.value());

    // The writer's own output: the first 8 bytes are the value, the rest (as ASCII, the
    // only keys the writer is for) the key.
    if (size >= sizeof(qint64)) {
        qint64 value = 0;
        std::memcpy(&value, data, sizeof value);
        QByteArray key = bytes.mid(sizeof value);
        for (char &c : key)
            c = char(c & 0x7F);
        checkWrittenReadsBack(QString::fromLatin1(key), value);
    }
    return 0;
}
