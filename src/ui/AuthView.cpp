/*
 * Shows one sign-in screen in three modes (sign in, sign up and password reset) over one
 * AuthViewModel form. The email and password fields are bound both ways to the form's state.
 * refresh works out every text, visibility and enabled state from m_mode and the form, and runs
 * whenever the form's loading state, messages or password change, or the session problem does.
 * Switching mode clears the form, refreshes and returns focus to the email field. submit sends the
 * request for the current mode; its outcome comes back through the form's signals, which call
 * refresh.
 */
#include "ui/AuthView.h"

#include "account/SupabaseManager.h"
#include "platform/AboutLinks.h"
#include "ui/LoadingButton.h"
#include "ui/MessageBanner.h"
#include "ui/PasswordRequirementsView.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Logical pixels; the pixmap is made at the screen's device pixel ratio so it stays sharp on
// high-density displays.
constexpr int iconSize = 48;

struct ModeTexts {
    QString subtitle;
    QString action;
    QString busyAction;
    QString footer;
    QString footerButton;
};

// Login breaks out to the shared return, so it and any value the switch does not name get the
// sign-in texts.
ModeTexts textsFor(AuthMode mode) {
    switch (mode) {
    case AuthMode::signup:
        return {QStringLiteral("Create your account"), QStringLiteral("Create account"),
                QStringLiteral("Creating account…"), QStringLiteral("Already have an account?"),
                QStringLiteral("Sign in")};
    case AuthMode::forgotPassword:
        return {QStringLiteral("Reset your password"), QStringLiteral("Send reset link"),
                QStringLiteral("Sending…"), QStringLiteral("Back to"), QStringLiteral("sign in")};
    case AuthMode::login:
        break;
    }
    return {QStringLiteral("Sign in to continue"), QStringLiteral("Sign in with email"),
            QStringLiteral("Signing in…"), QStringLiteral("Don't have an account?"),
            QStringLiteral("Create one")};
}

QWidget *makeAppIcon() {
    auto *icon = new QLabel;
    icon->setFixedSize(iconSize, iconSize);
    icon->setPixmap(applicationIcon().pixmap(QSize(iconSize, iconSize), qApp->devicePixelRatio()));
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setAccessibleName(QStringLiteral("Orvane"));
    return icon;
}

// A flat push button rather than a rich-text link, so it takes keyboard focus and clicked like any
// button.
QPushButton *makeLink(const QString &name, double points) {
    auto *link = new QPushButton;
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(Theme::font(points, QFont::Medium));
    // ButtonText is the role a flat button's label is drawn with, so this gives the link its
    // colour.
    QPalette palette = link->palette();
    palette.setColor(QPalette::ButtonText, Theme::deepBlueText());
    link->setPalette(palette);
    // Drawn as a link; underlined while it has the keyboard focus, so Tab shows where it is.
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px; }"
                                       "QPushButton:focus { text-decoration: underline; }"));
    return link;
}

QLineEdit *makeField(const QString &name, QLineEdit::EchoMode echo) {
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setEchoMode(echo);
    field->setFont(Theme::font(13));
    field->setMinimumHeight(28);
    field->setTextMargins(4, 0, 4, 0);
    // A visible edge on either palette, focused or not (the dark palette's own is lost in
    // the ground); the focused field keeps the accent.
    const QColor edge = Theme::withOpacity(Theme::primaryText(), 0.3);
    // The edge colour goes in as rgba components, because a name() string would drop its
    // transparency.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid rgba(%1, %2, %3, %4); border-radius: 4px; "
                       "padding: 2px; } QLineEdit:focus { border-color: %5; }")
            .arg(edge.red())
            .arg(edge.green())
            .arg(edge.blue())
            .arg(edge.alpha())
            .arg(Theme::lightBlue().name()));
    return field;
}

// Shared by the subtitle, title and legal line: fixed font, centred, and one colour from the
// theme.
QLabel *makeCentredLabel(const QString &text, double points, QFont::Weight weight, const QColor &colour) {
    auto *label = new QLabel(text);
    label->setFont(Theme::font(points, weight));
    label->setAlignment(Qt::AlignCenter);
    Theme::setTextColour(label, colour);
    return label;
}

} // namespace

// m_form is built from the same auth manager, and the AuthViewModel signals below come from it.
AuthView::AuthView(SupabaseManager &auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_form(auth)
    , m_subtitle(makeCentredLabel({}, 13, QFont::Normal, Theme::secondaryText()))
    , m_email(makeField(QStringLiteral("emailField"), QLineEdit::Normal))
    , m_password(makeField(QStringLiteral("passwordField"), QLineEdit::Password))
    , m_confirmPassword(makeField(QStringLiteral("confirmPasswordField"), QLineEdit::Password))
    , m_requirements(new PasswordRequirementsView)
    , m_error(new MessageBanner(QStringLiteral("exclamationmark.circle.fill"), Theme::red()))
    , m_success(new MessageBanner(QStringLiteral("checkmark.circle.fill"), Theme::green()))
    , m_primary(new LoadingButton)
    , m_forgotPassword(makeLink(QStringLiteral("forgotPasswordLink"), 12))
    , m_footerText(new QLabel)
    , m_footerButton(makeLink(QStringLiteral("footerButton"), 12)) {
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_email->setPlaceholderText(QStringLiteral("Email address"));
    m_confirmPassword->setPlaceholderText(QStringLiteral("Confirm password"));
    m_requirements->setObjectName(QStringLiteral("passwordRequirements"));
    m_error->setObjectName(QStringLiteral("errorBanner"));
    m_success->setObjectName(QStringLiteral("successBanner"));
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_forgotPassword->setText(QStringLiteral("Forgot password?"));
    m_footerText->setObjectName(QStringLiteral("footerText"));
    m_footerText->setFont(Theme::font(12));
    Theme::setTextColour(m_footerText, Theme::secondaryText());

    auto *title = makeCentredLabel(QStringLiteral("Orvane"), 22, QFont::Bold, Theme::primaryText());
    title->setObjectName(QStringLiteral("title"));
    // The two names are links to the pages Settings opens too.
    const AboutLinks links = aboutLinks();
    // Both the encoded URL and the name are HTML-escaped, so a quote or ampersand cannot break the
    // anchor markup.
    const auto link = [](const QUrl &url, const QString &name) {
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(), name.toHtmlEscaped());
    };
    auto *legal = makeCentredLabel(QStringLiteral("By continuing you agree to our %1 and %2")
                                       .arg(link(links.termsOfUse, QStringLiteral("Terms of Use")),
                                            link(links.privacyPolicy, QStringLiteral("Privacy Policy"))),
                                   10, QFont::Normal, Theme::tertiaryText());
    legal->setObjectName(QStringLiteral("legalLine"));
    legal->setWordWrap(true);
    legal->setTextFormat(Qt::RichText);
    // Links open in the system browser, and TextBrowserInteraction lets Tab reach them as well as
    // the mouse.
    legal->setOpenExternalLinks(true);
    QPalette linkColour = legal->palette();
    linkColour.setColor(QPalette::Link, Theme::deepBlueText()); // readable on the dark palette too
    legal->setPalette(linkColour);
    legal->setTextInteractionFlags(Qt::TextBrowserInteraction);

    // Stretches on both sides keep the footer's text and link centred together.
    auto *footer = new QHBoxLayout;
    footer->setSpacing(2);
    footer->addStretch();
    footer->addWidget(m_footerText);
    footer->addWidget(m_footerButton);
    footer->addStretch();

    // The form keeps wider margins than the footer, so the legal line fits on one row.
    auto *form = new QVBoxLayout;
    form->setContentsMargins(20, 0, 20, 0);
    form->setSpacing(8);
    form->addWidget(makeAppIcon(), 0, Qt::AlignHCenter);
    form->addSpacing(2);
    form->addWidget(title);
    form->addWidget(m_subtitle);
    form->addSpacing(8);
    form->addWidget(m_email);
    form->addWidget(m_password);
    form->addWidget(m_confirmPassword);
    form->addWidget(m_requirements);
    form->addWidget(m_error);
    form->addWidget(m_success);
    form->addSpacing(2);
    form->addWidget(m_primary);
    form->addWidget(m_forgotPassword, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(8);
    // Stretch 2 above and 3 below sets the form a little above the middle of the window.
    layout->addStretch(2);
    layout->addLayout(form);
    layout->addStretch(3);
    layout->addLayout(footer);
    layout->addWidget(legal);

    bindField(m_email, &AuthViewModel::email, &AuthViewModel::setEmail, &AuthViewModel::emailChanged);
    bindField(m_password, &AuthViewModel::password, &AuthViewModel::setPassword,
              &AuthViewModel::passwordChanged);
    bindField(m_confirmPassword, &AuthViewModel::confirmPassword, &AuthViewModel::setConfirmPassword,
              &AuthViewModel::confirmPasswordChanged);
    // passwordChanged also refreshes, because the requirements list and the primary button's
    // enabled state depend on the password.
    for (auto changed : {&AuthViewModel::isLoadingChanged, &AuthViewModel::errorMessageChanged,
                         &AuthViewModel::successMessageChanged, &AuthViewModel::passwordChanged})
        connect(&m_form, changed, this, &AuthView::refresh);
    connect(&m_auth, &SupabaseManager::sessionProblemChanged, this, &AuthView::refresh);
    connect(m_primary, &QPushButton::clicked, this, &AuthView::submit);
    connect(m_forgotPassword, &QPushButton::clicked, this, [this] { switchTo(AuthMode::forgotPassword); });
    connect(m_footerButton, &QPushButton::clicked, this, &AuthView::followFooter);
    // Whoever sits at the machine after a sign-out finds an empty form: no password to
    // reuse, no message from before.
    connect(&auth, &SupabaseManager::isAuthenticatedChanged, this, [this] { switchTo(AuthMode::login); });
    refresh();
    m_email->setFocus();
}

// The mode is set before the fields are reset, so any refresh their change signals trigger already
// sees the new mode; the explicit refresh covers a reset that changes no field.
void AuthView::switchTo(AuthMode mode) {
    m_mode = mode;
    m_form.resetFields();
    refresh();
    m_email->setFocus();
}

// Two-way: what the user types goes to the form's state, and the state's changes (a
// mode switch clearing it) come back to the field.
void AuthView::bindField(QLineEdit *field, QString (AuthViewModel::*read)() const,
                         void (AuthViewModel::*write)(const QString &), void (AuthViewModel::*changed)()) {
    // textEdited fires only for the user's typing, so the setText below does not echo back into
    // the form.
    connect(field, &QLineEdit::textEdited, &m_form,
            [this, write](const QString &text) { (m_form.*write)(text); });
    connect(&m_form, changed, field, [this, field, read] {
        const QString value = (m_form.*read)();
        // Setting equal text is skipped, since QLineEdit::setText would move the cursor to the end
        // and clear undo while the user types.
        if (field->text() != value)
            field->setText(value);
    });
    // Return in a field presses the primary button, as long as it may be pressed.
    connect(field, &QLineEdit::returnPressed, this, [this] {
        // The enabled check keeps Return from submitting while a request is loading or a new
        // password fails its requirements.
        if (m_primary->isEnabled())
            m_primary->click();
    });
}

void AuthView::submit() {
    // The requests run on; their outcome arrives through the form's fields.
    switch (m_mode) {
    case AuthMode::login:
        m_form.signIn();
        break;
    case AuthMode::signup:
        m_form.signUp();
        break;
    case AuthMode::forgotPassword:
        m_form.sendResetLink();
        break;
    }
}

void AuthView::followFooter() {
    // From sign-in it goes to sign-up; from sign-up or reset it goes back to sign-in, matching the
    // footer texts.
    switchTo(m_mode == AuthMode::login ? AuthMode::signup : AuthMode::login);
}

void AuthView::refresh() {
    const ModeTexts texts = textsFor(m_mode);
    const bool signup = m_mode == AuthMode::signup;
    const bool loading = m_form.isLoading();

    m_subtitle->setText(texts.subtitle);
    // A reset needs only the email, so the password field hides in that mode.
    m_password->setVisible(m_mode != AuthMode::forgotPassword);
    m_password->setPlaceholderText(signup ? QStringLiteral("Create password") : QStringLiteral("Password"));
    m_confirmPassword->setVisible(signup);
    m_requirements->setPassword(m_form.password());
    // The requirements list appears only in sign-up, and only once something has been typed.
    m_requirements->setVisible(signup && !m_form.password().isEmpty());
    // A kept session that could not be confirmed says why, until the form has words of its own.
    const QString error = m_form.errorMessage().isEmpty() ? m_auth.sessionProblem() : m_form.errorMessage();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_success->setText(m_form.successMessage());
    m_success->setVisible(!m_form.successMessage().isEmpty());

    m_primary->setText(loading ? texts.busyAction : texts.action);
    m_primary->setBusy(loading);
    // Example: in sign-up with a password that misses a requirement, the button stays disabled;
    // sign-in and reset are never gated by the requirements.
    m_primary->setEnabled(!loading && (!signup || m_form.passwordMeetsRequirements()));
    // The forgot-password link shows only in sign-in, since the other modes already offer a way
    // back through the footer.
    m_forgotPassword->setVisible(m_mode == AuthMode::login);
    m_footerText->setText(texts.footer);
    m_footerButton->setText(texts.footerButton);
}
