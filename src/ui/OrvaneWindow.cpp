#include "ui/OrvaneWindow.h"

#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "ui/ContentView.h"
#include "ui/SymbolIcons.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

OrvaneWindow::OrvaneWindow(EngineServices services, SupabaseManager &auth, GoogleOAuthManager &oauth,
                           QWidget *parent)
    : QWidget(parent)
    , m_content(new ContentView(services, auth, oauth)) {
    setWindowTitle(QStringLiteral("Orvane"));
    setWindowIcon(applicationIcon());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    resize(960, 680);
    restoreGeometry(Preferences().value(PreferenceKeys::windowGeometry).toByteArray());
    keepOnScreen();
    // Closing the only window ends the application.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &QWidget::close);
}

// A place saved on a larger screen, or partly beyond its edge, is moved (and shrunk) into
// the screen's available area, so no part of the window is out of reach.
void OrvaneWindow::keepOnScreen() {
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect placed = geometry();
    placed.setSize(placed.size().boundedTo(area.size()).expandedTo(minimumSize()));
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    if (placed != geometry())
        setGeometry(placed);
}

void OrvaneWindow::closeEvent(QCloseEvent *event) {
    Preferences().setValue(PreferenceKeys::windowGeometry, saveGeometry());
    QWidget::closeEvent(event);
}

OrvaneViewModel &OrvaneWindow::engine() const {
    return m_content->engine();
}
