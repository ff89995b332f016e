/*
 * Builds the window's root from the engine and the account client and picks its page from the
 * account state. The constructor fills the services the caller left out, creates the engine, then
 * the main interface from it, and stacks three pages: an empty waiting page, the centred sign-in
 * form and the main interface. choosePage runs whenever the account's authenticated or restoring
 * state changes. The onboarding sheet opens only when the engine asks for it and the window is
 * visible, so showEvent tries again once the window appears.
 */
#include "ui/ContentView.h"

#include "account/SupabaseManager.h"
#include "ui/AuthView.h"
#include "ui/FolderDialogPicker.h"
#include "ui/MainAppView.h"
#include "ui/OnboardingView.h"

#include <QGridLayout>
#include <QShowEvent>
#include <QStackedLayout>

namespace {

constexpr QSize signInSize(380, 560);
constexpr QSize mainMinimumSize(780, 520);

} // namespace

ContentView::ContentView(EngineServices services, SupabaseManager &auth, GoogleOAuthManager &oauth,
                         QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_stack(new QStackedLayout(this))
    , m_waiting(new QWidget)
    , m_signIn(new QWidget)
    , m_authView(new AuthView(auth)) {
    // A folder picker made here is owned by this view, and the engine receives only a raw pointer
    // to it.
    if (!services.folderPicker) {
        m_folderPicker = std::make_unique<FolderDialogPicker>(this);
        services.folderPicker = m_folderPicker.get();
    }
    if (!services.googleOAuth)
        services.googleOAuth = &oauth;
    // Read before the services move into the engine, since afterwards the caller's choice of
    // library can no longer be checked.
    const bool openLibrary = !services.library;
    m_vm = std::make_unique<OrvaneViewModel>(services);
    if (openLibrary)
        m_vm->openConfiguredPhotosLibrary();
    // Created after the engine because the main interface is built over it.
    m_main = new MainAppView(*m_vm, auth, oauth);

    // The form keeps its fixed size in the middle of the window.
    m_authView->setFixedSize(signInSize);
    auto *centre = new QGridLayout(m_signIn);
    centre->addWidget(m_authView, 0, 0, Qt::AlignCenter);

    m_stack->addWidget(m_waiting);
    m_stack->addWidget(m_signIn);
    m_stack->addWidget(m_main);

    connect(&auth, &SupabaseManager::isAuthenticatedChanged, this, &ContentView::choosePage);
    connect(&auth, &SupabaseManager::isRestoringChanged, this, &ContentView::choosePage);
    connect(m_vm.get(), &OrvaneViewModel::showOnboardingChanged, this, &ContentView::showOnboardingWhenAsked);
    choosePage();
}

ContentView::~ContentView() {
    // The pages read the engine while they go.
    delete m_main;
    delete m_onboarding;
}

ContentView::Page ContentView::page() const {
    if (m_stack->currentWidget() == m_main)
        return Page::Main;
    return m_stack->currentWidget() == m_signIn ? Page::SignIn : Page::Waiting;
}

OnboardingView *ContentView::onboarding() const {
    return m_onboarding;
}

void ContentView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    showOnboardingWhenAsked();
}

void ContentView::choosePage() {
    // Without an account service the form could only fail, so the main interface shows.
    // While a stored session is being restored nothing shows, so a signed-in person
    // never sees the form flash.
    QWidget *page = m_main;
    if (m_auth.isConfigured() && !m_auth.isAuthenticated())
        page = m_auth.isRestoring() ? m_waiting : m_signIn;
    // Returning early keeps pageChanged from firing when nothing changes; the first page added,
    // waiting, is current at construction.
    if (m_stack->currentWidget() == page)
        return;
    m_stack->setCurrentWidget(page);
    setMinimumSize(page == m_main ? mainMinimumSize : signInSize);
    Q_EMIT pageChanged();
}

void ContentView::showOnboardingWhenAsked() {
    // Not asked, already open or not yet shown: nothing happens, and showEvent calls this again
    // later.
    if (!m_vm->showOnboarding() || m_onboarding || !isVisible())
        return;
    m_onboarding = new OnboardingView(this);
    m_onboarding->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_onboarding, &OnboardingView::dismissed, this, [this] {
        // Clearing the flag first means the change signal it may send finds the flag off and opens
        // no second sheet; closing deletes the sheet and the QPointer clears.
        m_vm->setShowOnboarding(false);
        m_onboarding->close();
    });
    m_onboarding->open();
}
