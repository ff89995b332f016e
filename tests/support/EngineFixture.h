#pragma once

#include "FakePhotoLibrary.h"
#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"

#include <QTemporaryDir>

#include <memory>

// An engine over a scripted library and private export databases in a temporary
// folder, with the user's preferences emptied first.
struct EngineFixture {
    EngineFixture();

    // Builds the engine (construction reads the preferences, so set them first).
    OrvaneViewModel &makeEngine();
    // Scans with the engine's current rules and waits for the result.
    void scan();
    QStringList logTexts() const;

    QTemporaryDir dir;
    FakePhotoLibrary library;
    SSDExportDB ssdDB;
    GooglePhotosUploadDB googleDB;
    std::unique_ptr<OrvaneViewModel> engine;
};
