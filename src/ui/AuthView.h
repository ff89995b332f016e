#pragma once

#include "account/AuthViewModel.h"

#include <QWidget>

class LoadingButton;
class MessageBanner;
class PasswordRequirementsView;
class QLabel;
class QLineEdit;
class QPushButton;
class SupabaseManager;

enum class AuthMode { login, signup, forgotPassword };

// The sign-in form shown while no account session is held: sign in, create an account
// or reset the password. It learns of a sign-in only through the account client.
class AuthView : public QWidget {
    Q_OBJECT
public:
    explicit AuthView(SupabaseManager &auth, QWidget *parent = nullptr);

    AuthMode mode() const { return m_mode; }
    // A mode switch: the new mode, then every field and message cleared.
    void switchTo(AuthMode mode);
    AuthViewModel &viewModel() { return m_form; }

private:
    void bindField(QLineEdit *field, QString (AuthViewModel::*read)() const,
                   void (AuthViewModel::*write)(const QString &), void (AuthViewModel::*changed)());
    void submit();
    void followFooter();
    void refresh();

    AuthMode m_mode = AuthMode::login;
    SupabaseManager &m_auth;
    AuthViewModel m_form;
    QLabel *m_subtitle;
    QLineEdit *m_email;
    QLineEdit *m_password;
    QLineEdit *m_confirmPassword;
    PasswordRequirementsView *m_requirements;
    MessageBanner *m_error;
    MessageBanner *m_success;
    LoadingButton *m_primary;
    QPushButton *m_forgotPassword;
    QLabel *m_footerText;
    QPushButton *m_footerButton;
};
