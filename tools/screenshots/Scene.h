#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class GoogleOAuthManager;
class OrvaneViewModel;
class PhotosLibraryReader;
class QWidget;
class SupabaseManager;

// What a scene builds on: engines over a small sample library, the account client and
// the Google connection, all in a private home folder.
class SceneContext {
public:
    explicit SceneContext(const QString &workFolder);
    ~SceneContext();

    // A new engine over the sample library, kept until the program ends; `scanned`
    // waits for a scan with rules that make most of the library eligible.
    OrvaneViewModel &newEngine(bool scanned = false);
    // Scans with rules that make most of the library eligible, and waits for the end.
    static void scan(OrvaneViewModel &vm);
    // The sample library, for a window that builds its own engine.
    PhotosLibraryReader &library() { return *m_library; }
    SupabaseManager &account();
    GoogleOAuthManager &google();
    // A folder under the work folder, made when absent (a destination, say).
    QString folder(const QString &name) const;

private:
    QString m_workFolder;
    std::unique_ptr<PhotosLibraryReader> m_library;
    std::vector<std::unique_ptr<OrvaneViewModel>> m_engines;
};

// One picture: `build` returns a top-level widget in the state to show (the runner
// owns and deletes it); `size` is its window size (empty: its size hint).
struct Scene {
    QString name;
    QSize size;
    std::function<QWidget *(SceneContext &)> build;
    bool darkPalette = false;
    // Runs once the shown widget has settled (the window's own start-up work done), for a
    // state that start-up would otherwise overwrite.
    std::function<void(QWidget *)> afterShown = {};
};

// Each area of the window lists its scenes in a file of its own (ShellScenes.cpp…)
// and adds itself to allScenes() in main.cpp.
QList<Scene> shellScenes();
QList<Scene> screensScenes();
QList<Scene> readoutScenes();
QList<Scene> authScenes();
QList<Scene> rulesScenes();
QList<Scene> windowScenes();
