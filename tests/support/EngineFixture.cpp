#include "EngineFixture.h"

#include "platform/Config.h"
#include "platform/Preferences.h"

#include <QtTest>

EngineFixture::EngineFixture()
    : ssdDB(dir.filePath(QStringLiteral("ssd-exports.json")))
    , googleDB(dir.filePath(QStringLiteral("google-uploads.json"))) {
    Preferences().clear();
    Config::clearOverrides();
}

OrvaneViewModel &EngineFixture::makeEngine() {
    engine = std::make_unique<OrvaneViewModel>(
        EngineServices{.library = &library, .ssdExportDB = &ssdDB, .googleUploadDB = &googleDB});
    return *engine;
}

void EngineFixture::scan() {
    if (!engine)
        makeEngine();
    engine->startScan();
    QTRY_VERIFY_WITH_TIMEOUT(engine->phase() == AppPhase::Ready, 10000);
}

QStringList EngineFixture::logTexts() const {
    QStringList texts;
    for (const LogLine &line : engine->logLines())
        texts.append(line.text);
    return texts;
}
