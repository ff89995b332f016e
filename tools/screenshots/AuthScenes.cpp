/*
 * Lists the sign-in and onboarding pictures, each in a light and a dark copy. Each form scene
 * builds an AuthView in one mode, lets a filler type into its view model and then clicks the
 * primary button, so the picture shows the form as that press leaves it. The onboarding scene is a
 * bare OnboardingView at its size hint.
 */
#include "Scene.h"

#include "ui/AuthView.h"
#include "ui/OnboardingView.h"

#include <QPushButton>

namespace {

// The form in `mode` after the primary button was pressed (when it may be) with what
// `fill` typed.
std::function<QWidget *(SceneContext &)> pressedForm(AuthMode mode,
                                                     std::function<void(AuthViewModel &)> fill) {
    // The lambda keeps copies of mode and fill, so the builder can run after authScenes has
    // returned.
    return [mode, fill](SceneContext &context) -> QWidget * {
        auto *view = new AuthView(context.account());
        view->switchTo(mode);
        fill(view->viewModel());
        // The button is found by its object name; click() runs the same handler a user's press
        // would, with whatever fill typed.
        view->findChild<QPushButton *>(QStringLiteral("primaryButton"))->click();
        return view;
    };
}

} // namespace

QList<Scene> authScenes() {
    const QSize formSize(380, 560);
    // With no filler, the login and forgot-password scenes press with every field as a new form
    // leaves it.
    const auto nothing = [](AuthViewModel &) {
    };
    // The confirmation differs from the password only in its last character.
    const auto mismatch = [](AuthViewModel &form) {
        form.setEmail(QStringLiteral("ann@example.com"));
        form.setPassword(QStringLiteral("Abcdef1!"));
        form.setConfirmPassword(QStringLiteral("Abcdef1?"));
    };
    const auto weakPassword = [](AuthViewModel &form) {
        form.setPassword(QStringLiteral("abc1"));
    };
    const auto onboarding = [](SceneContext &) -> QWidget * {
        return new OnboardingView;
    };
    QList<Scene> scenes;
    // Light first, then dark: the five scenes appear twice, the dark names ending "-dark", giving
    // ten in all.
    for (const bool dark : {false, true}) {
        const QString tone = dark ? QStringLiteral("-dark") : QString();
        scenes += {
            {.name = QStringLiteral("auth-login-error") + tone,
             .size = formSize,
             .build = pressedForm(AuthMode::login, nothing),
             .darkPalette = dark},
            {.name = QStringLiteral("auth-signup-error") + tone,
             .size = formSize,
             .build = pressedForm(AuthMode::signup, mismatch),
             .darkPalette = dark},
            {.name = QStringLiteral("auth-signup-checklist") + tone,
             .size = formSize,
             .build = pressedForm(AuthMode::signup, weakPassword),
             .darkPalette = dark},
            {.name = QStringLiteral("auth-forgot-error") + tone,
             .size = formSize,
             .build = pressedForm(AuthMode::forgotPassword, nothing),
             .darkPalette = dark},
            {.name = QStringLiteral("onboarding") + tone,
             .size = {},
             .build = onboarding,
             .darkPalette = dark},
        };
    }
    return scenes;
}
