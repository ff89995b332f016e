// Writes a picture of every screen in its main states: orvane-screenshots <folder>.
// Run at QT_SCALE_FACTOR=2 it writes name@2x.png instead of name.png.
#include "Scene.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// Scenes are pictured in the order of these lists; two scenes with the same name write the same
// file, and the later one wins.
static QList<Scene> allScenes() {
    QList<Scene> scenes;
    scenes += shellScenes();
    scenes += screensScenes();
    scenes += readoutScenes();
    scenes += authScenes();
    scenes += rulesScenes();
    scenes += windowScenes();
    return scenes;
}

// Only the roles set here change; every other role keeps the QPalette default. Disabled colours
// are given only for the three text roles.
static QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(38, 38, 40));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
    palette.setColor(QPalette::Base, QColor(28, 28, 30));
    palette.setColor(QPalette::AlternateBase, QColor(44, 44, 46));
    palette.setColor(QPalette::Text, QColor(235, 235, 240));
    palette.setColor(QPalette::Button, QColor(58, 58, 60));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    palette.setColor(QPalette::Highlight, QColor(27, 111, 168));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 155));
    palette.setColor(QPalette::ToolTipBase, QColor(58, 58, 60));
    palette.setColor(QPalette::ToolTipText, QColor(235, 235, 240));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 125));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 125));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 125));
    return palette;
}

// Runs a nested event loop for 400 ms so timers, animations and queued events get processed. Each
// scene therefore takes at least 400 ms, or 800 ms when it has an afterShown step.
static void settle() {
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns false only when the file cannot be written. The widget is deleted on both outcomes. An
// empty scene size leaves the widget at whatever size build gave it.
static bool savePicture(const Scene &scene, SceneContext &context, const QString &folder) {
    QWidget *widget = scene.build(context);
    if (!scene.size.isEmpty())
        widget->resize(scene.size);
    widget->show();
    // Animations run to their end and start-up work finishes before the picture is taken.
    settle();
    if (scene.afterShown) {
        scene.afterShown(widget);
        settle();
    }
    widget->update();
    QCoreApplication::processEvents();
    const QPixmap picture = widget->grab();
    const QString suffix =
        picture.devicePixelRatio() > 1.5 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
    const bool saved = picture.save(folder + QLatin1Char('/') + scene.name + suffix);
    delete widget;
    return saved;
}

int main(int argc, char **argv) {
    // HOME and the XDG folders point into this temporary folder, so settings and data go there and
    // not into the user's own folders. They are set before QApplication is built so Qt reads them.
    // The folder is removed when main returns.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-screens-XXXXXX"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qunsetenv("ORVANE_PHOTOS_LIBRARY");
    // The window checks the export tool when it appears; the stand-in counts as installed.
    qputenv("ORVANE_OSXPHOTOS", ORVANE_STANDIN);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
    // A fixed locale keeps numbers and dates in the pictures the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // QApplication has already removed the arguments Qt recognises, so only the folder should
    // remain.
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvane-screenshots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    SceneContext context(home.path());
    // Saved before any scene runs so that light scenes can restore it after a dark one.
    const QPalette lightPalette = QApplication::palette();
    int failures = 0;
    for (const Scene &scene : allScenes()) {
        QApplication::setPalette(scene.darkPalette ? darkPalette() : lightPalette);
        if (!savePicture(scene, context, folder)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(scene.name));
            ++failures;
        }
    }
    std::printf("%s\n", qPrintable(QStringLiteral("Screenshots in ") + QDir(folder).absolutePath()));
    // Returns 2 for bad usage, 1 if any picture failed, and 0 otherwise.
    return failures ? 1 : 0;
}
