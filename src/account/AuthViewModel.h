#pragma once

#include "account/AppleSignIn.h"
#include "platform/ObservedProperty.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class SupabaseManager;

// The sign-in form's state: what was typed, whether a request runs, and the message
// shown. It validates before it calls the account client; a successful sign-in shows
// only through the client's isAuthenticated.
class AuthViewModel : public QObject {
    Q_OBJECT

    OV_OBSERVED(QString, email, setEmail);
    OV_OBSERVED(QString, password, setPassword);
    OV_OBSERVED(QString, confirmPassword, setConfirmPassword);
    OV_OBSERVED(bool, isLoading, setIsLoading) = false;
    OV_OBSERVED(QString, errorMessage, setErrorMessage);     // empty: none
    OV_OBSERVED(QString, successMessage, setSuccessMessage); // empty: none

public:
    explicit AuthViewModel(SupabaseManager &account, QObject *parent = nullptr);

    bool passwordMeetsRequirements() const;

    // Each validates at once and then runs its request; the form may drop the task.
    QCoro::Task<> signIn();
    QCoro::Task<> signUp();
    QCoro::Task<> sendResetLink();
    QCoro::Task<> handleAppleSignIn(AppleSignInResult result);
    void resetFields();

private:
    // Around every account request: the spinner, and the answer as the error message.
    void startRequest();
    // True when the request succeeded.
    bool finishRequest(const std::optional<QString> &message);

    SupabaseManager &m_account;
};
