/*
 * Builds the settings page as one scrolling column of three sections: account, Photos library and
 * About, each a heading over a tinted box of rows. The account and library lines are filled by
 * refresh methods that run once while building and again on the account manager's and view model's
 * change signals, so the view holds no copy of that state. About rows open their links through a
 * replaceable opener function. Signing out goes through a confirmation held in a guarded pointer,
 * so one is open at a time and the pointer empties once the box is deleted.
 */
#include "ui/SettingsView.h"

#include "account/SupabaseManager.h"
#include "engine/OrvaneViewModel.h"
#include "platform/AboutLinks.h"
#include "platform/AppVersion.h"
#include "ui/ConfirmationBox.h"
#include "ui/DetailsDisclosure.h"
#include "ui/ElidedLabel.h"
#include "ui/SettingsRow.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"
#include "ui/TintedBox.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Makes a label in the theme font at the given point size and weight, with its text colour set
// through the theme.
QLabel *text(const QString &content, double points, const QColor &colour,
             QFont::Weight weight = QFont::Normal) {
    auto *label = new QLabel(content);
    label->setFont(Theme::font(points, weight));
    Theme::setTextColour(label, colour);
    return label;
}

// A heading above a rounded box holding `rows`.
QWidget *section(const QString &heading, const QString &objectName, const QList<QWidget *> &rows) {
    // Ground and border are the primary text colour at 4% and 8% opacity; rows stack with no
    // spacing and a 2 px margin above and below.
    auto *box = new TintedBox(Theme::withOpacity(Theme::primaryText(), 0.04),
                              Theme::withOpacity(Theme::primaryText(), 0.08));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 2, 0, 2);
    boxLayout->setSpacing(0);
    for (QWidget *row : rows)
        boxLayout->addWidget(row);
    // The object name goes on the outer widget holding both heading and box, so a lookup by name
    // finds the whole section.
    auto *widget = new QWidget;
    widget->setObjectName(objectName);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(text(heading, 13, Theme::primaryText(), QFont::DemiBold));
    layout->addWidget(box);
    return widget;
}

// An icon beside a title and a line under it.
QWidget *iconRow(const QString &icon, const QColor &iconColour, QLabel *title, QWidget *subtitle) {
    auto *row = new QWidget;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    // Top alignment keeps the icon beside the title when the subtitle wraps onto more lines;
    // stretch 1 gives the texts all remaining width.
    layout->addWidget(new SymbolLabel(icon, iconColour, 22), 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

// Uses the shared confirmation builder and names the box and both buttons so they can be found by
// object name.
QMessageBox *makeSignOutConfirmation(QWidget *parent) {
    QMessageBox *box =
        makeConfirmation({.question = QStringLiteral("Sign out of Orvane?"),
                          .explanation = QStringLiteral("You'll need to sign in again to use the app."),
                          .actLabel = QStringLiteral("Sign out"),
                          .actObjectName = QStringLiteral("confirmSignOutButton"),
                          .cancelObjectName = QStringLiteral("cancelSignOutButton"),
                          .symbol = QStringLiteral("rectangle.portrait.and.arrow.right")},
                         parent);
    box->setObjectName(QStringLiteral("signOutConfirmation"));
    return box;
}

// The opener starts as the desktop's, sending mailto addresses to the mail program and web
// addresses to the browser; setUrlOpener can replace it after construction because About rows read
// it only when clicked.
SettingsView::SettingsView(SupabaseManager &auth, OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_vm(vm)
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); }) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(20);
    column->addWidget(text(QStringLiteral("Settings"), 20, Theme::primaryText(), QFont::DemiBold));
    column->addWidget(buildAccountSection());
    column->addWidget(buildLibrarySection());
    column->addWidget(buildAboutSection());
    column->addStretch();

    // A resizable scroll area lets the column take the full width; with no background fill on
    // viewport or content, the window's ground shows behind the sections.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setAccessibleName(QStringLiteral("Settings"));
    // The scroll area takes keyboard focus and is the view's focus proxy, so focusing the view
    // focuses the scrolling page.
    scroll->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(scroll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QWidget *SettingsView::buildAccountSection() {
    // Unconfigured, the section shows a grey explanation instead; neither the email label nor the
    // sign-out row is made, and refreshAccount is never connected or called.
    if (!m_auth.isConfigured()) {
        // Without a project to talk to there is no one to sign in as: say how to set one.
        auto *title = text(QStringLiteral("No account service configured"), 13, Theme::primaryText());
        title->setObjectName(QStringLiteral("accountNotConfigured"));
        auto *what = new QWidget;
        auto *lines = new QVBoxLayout(what);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto *meaning =
            text(QStringLiteral("Signing in is not set up in this copy of Orvane; everything else "
                                "works without an account."),
                 11, Theme::secondaryText());
        meaning->setWordWrap(true);
        lines->addWidget(meaning);
        // How to set one up is for whoever installs Orvane: one click away.
        auto *how = new DetailsDisclosure;
        how->setObjectName(QStringLiteral("accountConfigureHint"));
        how->setDetail(QStringLiteral("Set ORVANE_SUPABASE_URL and ORVANE_SUPABASE_ANON_KEY (or the settings "
                                      "ov.supabaseURL and ov.supabaseAnonKey), then restart Orvane."));
        lines->addWidget(how);
        return section(QStringLiteral("Account"), QStringLiteral("accountSection"),
                       {iconRow(QStringLiteral("person.fill"), Theme::grey(), title, what)});
    }
    // Starts empty; refreshAccount fills it below and again on every userEmailChanged signal.
    m_accountEmail = text({}, 13, Theme::primaryText());
    m_accountEmail->setObjectName(QStringLiteral("accountEmail"));
    auto *account = iconRow(QStringLiteral("person.fill"), Theme::deepBlue(), m_accountEmail,
                            text(QStringLiteral("Orvane account"), 11, Theme::secondaryText()));
    auto *signOut = new SettingsRow(QStringLiteral("rectangle.portrait.and.arrow.right"),
                                    QStringLiteral("Sign out"), {}, [this] { askToSignOut(); });
    signOut->setObjectName(QStringLiteral("signOutRow"));
    connect(&m_auth, &SupabaseManager::userEmailChanged, this, &SettingsView::refreshAccount);
    refreshAccount();
    return section(QStringLiteral("Account"), QStringLiteral("accountSection"), {account, signOut});
}

QWidget *SettingsView::buildLibrarySection() {
    auto *choose = new QPushButton(QStringLiteral("Choose…"));
    choose->setObjectName(QStringLiteral("chooseLibraryButton"));
    choose->setFont(Theme::font(12));
    // Choosing is left to the view model; the path and problem lines change only through its
    // signals.
    connect(choose, &QPushButton::clicked, &m_vm, &OrvaneViewModel::choosePhotosLibrary);
    m_libraryPath = new ElidedLabel;
    m_libraryPath->setObjectName(QStringLiteral("libraryPath"));
    m_libraryPath->setFont(Theme::font(11));
    Theme::setTextColour(m_libraryPath, Theme::secondaryText());
    m_libraryProblem = text({}, 11, Theme::orange());
    m_libraryProblem->setObjectName(QStringLiteral("libraryProblem"));
    m_libraryProblem->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new SymbolLabel(QStringLiteral("books.vertical"), Theme::deepBlue(), 18));
    top->addWidget(text(QStringLiteral("Photos library"), 13, Theme::primaryText()), 1);
    top->addWidget(choose);
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(m_libraryPath);
    layout->addWidget(m_libraryProblem);

    // Both signals run the same refresh, which rereads path and problem together.
    connect(&m_vm, &OrvaneViewModel::photosLibraryPathChanged, this, &SettingsView::refreshLibrary);
    connect(&m_vm, &OrvaneViewModel::libraryProblemChanged, this, &SettingsView::refreshLibrary);
    refreshLibrary();
    return section(QStringLiteral("Photos library"), QStringLiteral("librarySection"), {row});
}

QWidget *SettingsView::buildAboutSection() {
    const AboutLinks links = aboutLinks();
    // Each row gets its own closure holding its URL by value and calling m_openUrl at click time,
    // so a later setUrlOpener still applies.
    auto open = [this](QUrl url) {
        return [this, url] {
            m_openUrl(url);
        };
    };
    // No action here, so the version row takes no focus and shows no chevron.
    auto *version = new SettingsRow(QStringLiteral("photo.on.rectangle"), QStringLiteral("Orvane"),
                                    applicationVersionText());
    version->setObjectName(QStringLiteral("versionRow"));
    auto *support = new SettingsRow(QStringLiteral("envelope"), QStringLiteral("Support"), links.supportEmail,
                                    open(QUrl(QStringLiteral("mailto:") + links.supportEmail)));
    support->setObjectName(QStringLiteral("supportRow"));
    auto *privacy = new SettingsRow(QStringLiteral("hand.raised"), QStringLiteral("Privacy Policy"), {},
                                    open(links.privacyPolicy));
    privacy->setObjectName(QStringLiteral("privacyRow"));
    auto *terms = new SettingsRow(QStringLiteral("doc.text"), QStringLiteral("Terms of Use"), {},
                                  open(links.termsOfUse));
    terms->setObjectName(QStringLiteral("termsRow"));
    return section(QStringLiteral("About"), QStringLiteral("aboutSection"),
                   {version, support, privacy, terms});
}

QMessageBox *SettingsView::signOutConfirmation() const {
    return m_signOutConfirm;
}

void SettingsView::askToSignOut() {
    // A second request while the question is open is ignored, so repeated clicks never stack
    // boxes.
    if (m_signOutConfirm)
        return;
    m_signOutConfirm = makeSignOutConfirmation(this);
    // The box is captured as a raw pointer because the guarded member nulls once the box is
    // deleted; deleteLater defers that past this handler, after which a new question can be asked.
    // Signing out runs only when confirmedAction returns true for the box.
    connect(m_signOutConfirm, &QMessageBox::finished, this, [this, box = m_signOutConfirm.data()] {
        const bool signOut = confirmedAction(*box);
        box->deleteLater();
        if (signOut)
            m_auth.signOut();
    });
    m_signOutConfirm->open();
}

void SettingsView::refreshAccount() {
    const QString email = m_auth.userEmail();
    // An empty email still shows "Signed in" rather than a blank line.
    m_accountEmail->setText(email.isEmpty() ? QStringLiteral("Signed in") : email);
}

void SettingsView::refreshLibrary() {
    // Each line is hidden while its text is empty, so with no path and no problem only the title
    // row with its Choose button shows.
    const QString problem = m_vm.libraryProblem();
    m_libraryPath->setFullText(m_vm.photosLibraryPath());
    m_libraryPath->setVisible(!m_vm.photosLibraryPath().isEmpty());
    m_libraryProblem->setText(problem);
    m_libraryProblem->setVisible(!problem.isEmpty());
}
