#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class ElidedLabel;
class OrvaneViewModel;
class QLabel;
class QMessageBox;
class QVBoxLayout;
class SupabaseManager;

// The question before signing out; its "Sign out" button is the destructive one and
// "Cancel" both the default and the escape.
QMessageBox *makeSignOutConfirmation(QWidget *parent);

// Settings: the account, the Photos library in use and the About lines.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // Opens an address in the user's mail program or browser.
    using UrlOpener = std::function<bool(const QUrl &)>;

    SettingsView(SupabaseManager &auth, OrvaneViewModel &vm, QWidget *parent = nullptr);

    // The opener defaults to the desktop's; tests hand in one that only records.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    // The sign-out question while it is asked, else null.
    QMessageBox *signOutConfirmation() const;

private:
    QWidget *buildAccountSection();
    QWidget *buildLibrarySection();
    QWidget *buildAboutSection();
    void askToSignOut();
    void refreshAccount();
    void refreshLibrary();

    SupabaseManager &m_auth;
    OrvaneViewModel &m_vm;
    UrlOpener m_openUrl;
    QPointer<QMessageBox> m_signOutConfirm;
    QLabel *m_accountEmail = nullptr;
    ElidedLabel *m_libraryPath = nullptr;
    QLabel *m_libraryProblem = nullptr;
};
