/*
 * Tests BinaryPlist, which writes a one-integer dictionary and reads an integer by key from binary
 * plist data. Round trips check that a written value reads back and that a near-miss key fails. A
 * plist built byte by byte mimics multi-entry metadata with mixed integer widths and a UTF-16 key.
 * Damaged inputs must make the lookup fail and not return a value.
 */
#include "TestEnvironment.h"

#include "platform/BinaryPlist.h"

class BinaryPlistTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void photosMetadata();
    void damagedInput_data();
    void damagedInput();
};

void BinaryPlistTest::roundTrip_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("value");
    QTest::newRow("model version") << "PLModelVersion" << qint64(17120);
    QTest::newRow("short key, negative") << "v" << qint64(-5);
    // The long key needs a length that no longer fits in the string marker's low nibble, and the
    // largest qint64 needs the widest integer form.
    QTest::newRow("long key, large") << "AKeyLongerThanFifteenCharacters"
                                     << std::numeric_limits<qint64>::max();
}

void BinaryPlistTest::roundTrip() {
    QFETCH(QString, key);
    QFETCH(qint64, value);
    const QByteArray plist = BinaryPlist::dictionaryWithInteger(key, value);
    // "bplist00" is the magic and format version that every binary plist starts with.
    QVERIFY(plist.startsWith("bplist00"));
    const Result<qint64> read = BinaryPlist::integerForKey(plist, key);
    QVERIFY(read.ok());
    QCOMPARE(*read, value);
    // A key with one extra character must not match, so the lookup compares whole keys, not
    // prefixes.
    QVERIFY(!BinaryPlist::integerForKey(plist, key + QStringLiteral("x")).ok());
}

// Metadata as Photos writes it: a dictionary with many entries, one-byte integers
// for small values and a two-byte PLModelVersion, UTF-16 keys among ASCII ones.
void BinaryPlistTest::photosMetadata() {
    QByteArray plist("bplist00");
    QList<int> offsets;
    // Records each object's offset before appending it, so an object's position in the offset
    // table is its reference number.
    auto object = [&](const QByteArray &bytes) {
        offsets.append(int(plist.size()));
        plist += bytes;
    };
    // A dictionary marker with count 3, then one-byte key references 1 to 3 and value references 4
    // to 6.
    object(QByteArray::fromHex("D3") + QByteArray::fromHex("010203") +
           QByteArray::fromHex("040506")); // dict of 3
    // The high nibble 6 marks a UTF-16 string and the low nibble gives four characters, which take
    // eight bytes.
    object(QByteArray::fromHex("64") + QByteArray::fromHex("00E9007400E9002E") /* "été." as UTF-16 */);
    // ASCII strings with their lengths in the low nibble: 14 for "PLModelVersion", 8 for
    // "Whatever".
    object(QByteArray::fromHex("5E") + "PLModelVersion");
    object(QByteArray::fromHex("58") + "Whatever");
    // A one-byte integer 7, the value paired with the UTF-16 key.
    object(QByteArray::fromHex("1007"));
    object(QByteArray::fromHex("1135B7")); // 13751
    object(QByteArray::fromHex("09"));     // true
    const int table = int(plist.size());
    // Every offset here is below 256, so one byte per entry matches the offset size declared in
    // the trailer.
    for (int offset : offsets)
        plist += char(offset);
    // The trailer starts with six unused bytes, then an offset size of 1 and an object reference
    // size of 1.
    plist += QByteArray(6, '\0') + char(1) + char(1);
    plist +=
        QByteArray::fromHex("0000000000000007") + QByteArray(8, '\0') + QByteArray(7, '\0') + char(table);

    const Result<qint64> version = BinaryPlist::integerForKey(plist, QStringLiteral("PLModelVersion"));
    QVERIFY(version.ok());
    QCOMPARE(*version, 13751);
    const Result<qint64> utf16Key = BinaryPlist::integerForKey(plist, QStringLiteral("été."));
    QVERIFY(utf16Key.ok());
    QCOMPARE(*utf16Key, 7);
    // "Whatever" maps to a boolean, so asking for it as an integer fails even though the key
    // exists.
    QVERIFY(!BinaryPlist::integerForKey(plist, QStringLiteral("Whatever")).ok());
}

void BinaryPlistTest::damagedInput_data() {
    QTest::addColumn<QByteArray>("data");
    // Each damaged row starts from this good plist, so only the changed bytes can explain the
    // failure.
    const QByteArray good = BinaryPlist::dictionaryWithInteger(QStringLiteral("PLModelVersion"), 17120);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a plist") << QByteArray(64, 'x');
    QTest::newRow("XML plist") << QByteArray("<?xml version=\"1.0\"?><plist><dict></dict></plist>");
    // Dropping five bytes cuts into the fixed-size trailer at the end.
    QTest::newRow("cut short") << good.left(good.size() - 5);
    QByteArray hugeCount = good;
    hugeCount[8] = char(0xDF); // dictionary whose count follows as an integer...
    hugeCount[9] = char(0x13); // ...of eight bytes, which then run into the key
    QTest::newRow("absurd count") << hugeCount;
    QByteArray badOffset = good;
    // The last byte is the low byte of the offset table's position, so changing it moves the table
    // elsewhere.
    badOffset[badOffset.size() - 1] = char(0x7F);
    QTest::newRow("offset table outside") << badOffset;
    QByteArray badRef = good;
    // Byte 9 is the dictionary's first key reference, and 0x40 names object 64 in a plist with
    // only three objects.
    badRef[9] = char(0x40);
    QTest::newRow("reference outside") << badRef;
    // A count of 2^63 + 1 with two-byte references: the value references' offsets,
    // computed from the count, wrapped round onto the one real value (7).
    const QByteArray wrappingCount = "bplist00" +
                                     QByteArray::fromHex("DF138000000000000001"
                                                         "00010002") +
                                     QByteArray::fromHex("5E") + "PLModelVersion" +
                                     QByteArray::fromHex("1007") + QByteArray::fromHex("081625") +
                                     QByteArray(6, '\0') + char(1) + char(2) +
                                     QByteArray::fromHex("0000000000000003"
                                                         "0000000000000000"
                                                         "0000000000000027");
    // If this read succeeded, the reader would have trusted offsets derived from an overflowing
    // count.
    QTest::newRow("count wrapping the offsets") << wrappingCount;
}

void BinaryPlistTest::damagedInput() {
    QFETCH(QByteArray, data);
    // The key is the one the good plist holds, so a successful lookup here would mean the damage
    // went unnoticed.
    QVERIFY(!BinaryPlist::integerForKey(data, QStringLiteral("PLModelVersion")).ok());
}

ORVANE_TEST_MAIN(BinaryPlistTest)
#include "BinaryPlistTest.moc"
