/*
 * Builds one view model at a time over the scripted library or a given one, with export databases
 * in a temporary folder. The constructor empties the preferences and config overrides first.
 * openReader drops the engine before it replaces the reader. scan() builds an engine if none
 * exists, then waits for the Ready phase.
 */
#include "EngineFixture.h"

#include "platform/AppPaths.h"
#include "platform/Config.h"
#include "platform/Preferences.h"

#include <QtTest>

// dir is declared before ssdDB and googleDB, so it exists when their paths are taken from it.
EngineFixture::EngineFixture()
    : ssdDB(dir.filePath(QStringLiteral("ssd-exports.json")))
    , googleDB(dir.filePath(QStringLiteral("google-uploads.json"))) {
    Preferences().clear();
    Config::clearOverrides();
}

OrvaneViewModel &EngineFixture::makeEngine(PhotoLibrary *over, GoogleOAuthManager *googleOAuth) {
    engine.reset(); // one engine at a time, as one window holds one
    // A null `over` selects the scripted library; googleOAuth is passed on as given, null
    // included.
    engine = std::make_unique<OrvaneViewModel>(EngineServices{.library = over ? over : &library,
                                                              .ssdExportDB = &ssdDB,
                                                              .googleUploadDB = &googleDB,
                                                              .googleOAuth = googleOAuth});
    return *engine;
}

PhotosLibraryReader &EngineFixture::openReader(const QString &bundle) {
    // The engine goes first because it may still read through the reader that is about to be
    // replaced.
    engine.reset();
    reader = std::make_unique<PhotosLibraryReader>(bundle, AppPaths::dataDirectory());
    return *reader;
}

void EngineFixture::scan() {
    if (!engine)
        makeEngine();
    engine->startScan();
    // Spins the event loop while polling, and fails the test after 10000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(engine->phase() == AppPhase::Ready, 10000);
}

// Needs an engine, so call it only after makeEngine() or scan().
QStringList EngineFixture::logTexts() const {
    QStringList texts;
    for (const LogLine &line : engine->logLines())
        texts.append(line.text);
    return texts;
}
