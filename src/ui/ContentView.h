#pragma once

#include "engine/OrvaneViewModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AuthView;
class FolderDialogPicker;
class MainAppView;
class OnboardingView;
class QStackedLayout;
class SupabaseManager;

// The window's root: creates the engine and keeps it for the window's life; shows the
// sign-in form until the account is signed in, then the main interface, with the
// onboarding sheet over either while the engine asks for it.
class ContentView : public QWidget {
    Q_OBJECT
public:
    // Without a library in `services` the engine opens the one the settings name.
    ContentView(EngineServices services, SupabaseManager &auth, GoogleOAuthManager &oauth,
                QWidget *parent = nullptr);
    ~ContentView() override;

    OrvaneViewModel &engine() { return *m_vm; }
    enum class Page { Waiting, SignIn, Main };
    Page page() const;
    MainAppView *mainView() const { return m_main; }
    AuthView *authView() const { return m_authView; }
    // The onboarding sheet while it is open.
    OnboardingView *onboarding() const;

Q_SIGNALS:
    // The minimum content size changed with the page (the form is smaller).
    void pageChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choosePage();
    void showOnboardingWhenAsked();

    std::unique_ptr<FolderDialogPicker> m_folderPicker;
    std::unique_ptr<OrvaneViewModel> m_vm;
    SupabaseManager &m_auth;
    QStackedLayout *m_stack;
    QWidget *m_waiting;
    QWidget *m_signIn;
    AuthView *m_authView;
    MainAppView *m_main;
    QPointer<OnboardingView> m_onboarding;
};
