// The scan's JSON, written as text: every identifier and size reads back exactly.
#include "cli/JsonOutput.h"
#include "EngineFixture.h"
#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

class JsonOutputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanResultReadsBack();
};

// The five identifiers cover plain text, a quote and a backslash, control characters, non-ASCII
// letters with an emoji outside the basic plane, and the empty string; each must come back
// unchanged.
void JsonOutputTest::scanResultReadsBack() {
    EngineFixture fixture;
    OrvaneViewModel &engine = fixture.makeEngine();
    const QStringList identifiers{"PLAIN/L0/001", "quote\"back\\slash", "line\nbreak\ttab\x01\x1f",
                                  "été ß ∑ 日本 🌅", ""};
    for (const QString &id : identifiers) {
        PhotoAsset asset;
        asset.localIdentifier = id;
        engine.eligibleAssets.append(asset);
        // Each size is id.size() billion bytes, which passes 32 bits (a 5-character id gives
        // 5000000000), so a size held in a plain int would not read back.
        engine.assetFileSizes.insert(id, id.size() * 1000000000LL);
    }
    // The first two assets count as local and the rest as cloud, so the cloud list ends with the
    // empty identifier.
    engine.eligibleLocalAssets = engine.eligibleAssets.mid(0, 2);
    engine.eligibleCloudAssets = engine.eligibleAssets.mid(2);

    QJsonParseError error;
    const QJsonObject result = QJsonDocument::fromJson(JsonOutput::scanResultText(engine), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QStringList eligible;
    for (const QJsonValue &id : result["eligible"].toArray())
        eligible.append(id.toString());
    QCOMPARE(eligible, identifiers);
    QCOMPARE(result["local"].toArray().size(), 2);
    QCOMPARE(result["cloud"].toArray().last().toString(), QString());
    const QJsonObject sizes = result["sizes"].toObject();
    QCOMPARE(sizes.size(), identifiers.size());
    for (const QString &id : identifiers)
        QCOMPARE(sizes[id].toInteger(), id.size() * 1000000000LL);
    // The engine from this fixture reports "localFolder" as its export destination.
    QCOMPARE(result["stats"].toObject()["exportDestination"].toString(), "localFolder");

    // An unpaired surrogate has no UTF-8 form: it is written as U+FFFD, still valid JSON.
    PhotoAsset broken;
    // 0xd800 is a high surrogate with no low surrogate after it.
    broken.localIdentifier = QString(QChar(0xd800)) + "x";
    engine.eligibleCloudAssets = {broken};
    const QJsonObject again = QJsonDocument::fromJson(JsonOutput::scanResultText(engine), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(again["cloud"].toArray().first().toString(), QString(QChar::ReplacementCharacter) + "x");
}

ORVANE_TEST_MAIN(JsonOutputTest)
#include "JsonOutputTest.moc"
