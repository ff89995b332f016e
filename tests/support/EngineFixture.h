#pragma once

#include "FakePhotoLibrary.h"
#include "engine/OrvaneViewModel.h"
#include "export/SSDExportDB.h"
#include "google/GooglePhotosUploadDB.h"
#include "platform/PhotosLibraryReader.h"

#include <QTemporaryDir>

#include <memory>

// An engine over a library (a scripted one unless told otherwise) and private export
// databases in a temporary folder, with the user's preferences emptied first.
struct EngineFixture {
    EngineFixture();

    // Builds the engine (construction reads the preferences, so set them first), over
    // `library` when given (say, a reader of a real library), else over the scripted one.
    OrvaneViewModel &makeEngine(PhotoLibrary *library = nullptr, GoogleOAuthManager *googleOAuth = nullptr);
    // Scans with the engine's current rules and waits for the result.
    void scan();
    QStringList logTexts() const;

    // A reader of a real library folder, for makeEngine(); replaces the one before.
    PhotosLibraryReader &openReader(const QString &bundle);

    QTemporaryDir dir;
    FakePhotoLibrary library;
    SSDExportDB ssdDB;
    GooglePhotosUploadDB googleDB;
    std::unique_ptr<PhotosLibraryReader> reader; // before the engine, which reads through it
    std::unique_ptr<OrvaneViewModel> engine;
};
