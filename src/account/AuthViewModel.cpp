/*
 * Drives the sign-in form through SupabaseManager. Each action first checks its fields locally; a
 * failed check sets an error message and returns without any request. Otherwise startRequest sets
 * loading and clears the old error, the manager call is awaited, and finishRequest clears loading
 * and shows any message returned. A returned message means failure and none means success. A
 * QPointer taken before each await makes the code skip the finish step if the view model was
 * destroyed in the meantime.
 */
#include "account/AuthViewModel.h"

#include "account/PasswordRules.h"
#include "account/SupabaseManager.h"

#include <QPointer>

AuthViewModel::AuthViewModel(SupabaseManager &account, QObject *parent)
    : QObject(parent)
    , m_account(account) {}

bool AuthViewModel::passwordMeetsRequirements() const {
    // True only when every password rule passes.
    return checkPassword(m_password).all();
}

QCoro::Task<> AuthViewModel::signIn() {
    if (m_email.isEmpty() || m_password.isEmpty()) {
        setErrorMessage(QStringLiteral("Please enter your email and password."));
        co_return;
    }
    // After the await this object may be gone, so members are touched only while the pointer is
    // still set.
    QPointer<AuthViewModel> self(this);
    startRequest();
    const std::optional<QString> message = co_await m_account.signIn(m_email, m_password);
    if (self)
        finishRequest(message);
}

QCoro::Task<> AuthViewModel::signUp() {
    if (m_email.isEmpty() || m_password.isEmpty()) {
        setErrorMessage(QStringLiteral("Please fill in all fields."));
        co_return;
    }
    // Checks run in order, so the first that fails is the one shown: empty fields, then mismatch,
    // then the password rules.
    if (m_password != m_confirmPassword) {
        setErrorMessage(QStringLiteral("Passwords don't match."));
        co_return;
    }
    if (!passwordMeetsRequirements()) {
        setErrorMessage(QStringLiteral("Password doesn't meet the requirements."));
        co_return;
    }
    QPointer<AuthViewModel> self(this);
    startRequest();
    const std::optional<QString> message = co_await m_account.signUp(m_email, m_password);
    // With a session the account is ready; without one the service asks to confirm the address first.
    if (self && finishRequest(message))
        setSuccessMessage(m_account.isAuthenticated()
                              ? QStringLiteral("Account created — you are signed in.")
                              : QStringLiteral("Check your email to confirm your account, then sign in."));
}

QCoro::Task<> AuthViewModel::sendResetLink() {
    if (m_email.isEmpty()) {
        setErrorMessage(QStringLiteral("Please enter your email address."));
        co_return;
    }
    QPointer<AuthViewModel> self(this);
    startRequest();
    const std::optional<QString> message = co_await m_account.resetPassword(m_email);
    if (self && finishRequest(message))
        setSuccessMessage(QStringLiteral("Reset link sent — check your email."));
}

QCoro::Task<> AuthViewModel::handleAppleSignIn(AppleSignInResult result) {
    if (!result) {
        // The user cancelling (code 1001) ends silently; other errors are shown.
        if (result.error().code != appleSignInCancelledCode)
            setErrorMessage(result.error().message);
        co_return;
    }
    // An authorization that is not an Apple ID credential ends with no message and no request.
    if (!result->credential)
        co_return;
    QPointer<AuthViewModel> self(this);
    // Sets loading directly rather than through startRequest, so an earlier error message stays
    // shown.
    setIsLoading(true);
    co_await m_account.signInWithApple(*result->credential);
    if (self)
        setIsLoading(false);
}

void AuthViewModel::startRequest() {
    setIsLoading(true);
    setErrorMessage({});
}

bool AuthViewModel::finishRequest(const std::optional<QString> &message) {
    setIsLoading(false);
    if (message)
        setErrorMessage(*message);
    // True when the manager returned no message, which the callers take as success.
    return !message;
}

void AuthViewModel::resetFields() {
    setEmail({});
    setPassword({});
    setConfirmPassword({});
    setErrorMessage({});
    setSuccessMessage({});
}
