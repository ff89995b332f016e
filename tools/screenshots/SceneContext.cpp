/*
 * Holds what every screenshot scene builds on: a sample Photos library of 240 assets written once
 * under the work folder, one reader over it, engines that live as long as the context, and the
 * shared account and Google clients. scan() drives a real scan to its end with a local event loop.
 */
#include "Scene.h"

#include "account/SupabaseManager.h"
#include "engine/OrvaneViewModel.h"
#include "google/GoogleOAuthManager.h"
#include "platform/AppPaths.h"
#include "platform/PhotosLibraryReader.h"
#include "platform/SampleLibraryWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <cstdio>

SceneContext::SceneContext(const QString &workFolder)
    : m_workFolder(workFolder) {
    // The library is written only when its bundle is absent, so later runs reuse it; a failed
    // write is printed and the reader is still made.
    const QString bundle = folder(QStringLiteral("library")) + QStringLiteral("/Sample.photoslibrary");
    SampleLibraryOptions options;
    options.assetCount = 240;
    if (!QDir(bundle).exists())
        if (const Status written = writeSampleLibrary(bundle, options); !written)
            std::fprintf(stderr, "sample library: %s\n", qPrintable(written.error().message));
    m_library = std::make_unique<PhotosLibraryReader>(bundle, AppPaths::dataDirectory());
}

SceneContext::~SceneContext() = default;

OrvaneViewModel &SceneContext::newEngine(bool scanned) {
    // Each engine is kept in m_engines until the context ends; unique_ptr keeps its address fixed
    // when the vector grows, so references given to widgets stay valid.
    auto engine = std::make_unique<OrvaneViewModel>(EngineServices{.library = m_library.get()});
    OrvaneViewModel &vm = *engine;
    m_engines.push_back(std::move(engine));
    if (scanned)
        scan(vm);
    return vm;
}

void SceneContext::scan(OrvaneViewModel &vm) {
    vm.setSliderValue(0);
    vm.setSkipFavourites(false);
    QEventLoop loop;
    QObject::connect(&vm, &OrvaneViewModel::scanFinished, &loop, &QEventLoop::quit);
    vm.startScan();
    // exec() runs only while the scan is still under way; a scan that ended inside startScan has
    // already sent scanFinished, and waiting would never end.
    if (vm.phase() == AppPhase::Scanning)
        loop.exec();
}

SupabaseManager &SceneContext::account() {
    return SupabaseManager::shared();
}

GoogleOAuthManager &SceneContext::google() {
    return GoogleOAuthManager::shared();
}

QString SceneContext::folder(const QString &name) const {
    const QString path = m_workFolder + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}
