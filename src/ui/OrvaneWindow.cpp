#include "ui/OrvaneWindow.h"

#include "platform/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "ui/ContentView.h"
#include "ui/SymbolIcons.h"

#include <QCloseEvent>
#include <QVBoxLayout>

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
}

void OrvaneWindow::closeEvent(QCloseEvent *event) {
    Preferences().setValue(PreferenceKeys::windowGeometry, saveGeometry());
    QWidget::closeEvent(event);
}

OrvaneViewModel &OrvaneWindow::engine() const {
    return m_content->engine();
}
