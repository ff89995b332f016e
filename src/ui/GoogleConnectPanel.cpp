/*
 * A panel that shows the Google Photos connection state and lets the person connect, follow a
 * sign-in in progress, cancel it or disconnect. Button clicks call into the OAuth manager. The
 * manager's connected, connecting and error-message signals all feed refresh, which derives each
 * row's visibility, the button's text and enabled state, and the error text from the manager's
 * current state. The sign-in address appears only after the manager hands it to the browser opener
 * that startConnecting installs.
 */
#include "ui/GoogleConnectPanel.h"

#include "google/GoogleOAuthManager.h"
#include "ui/DetailsDisclosure.h"
#include "ui/SymbolIcons.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GoogleConnectPanel::GoogleConnectPanel(GoogleOAuthManager &oauth, QWidget *parent)
    : QWidget(parent)
    , m_oauth(oauth) {
    // Built before the layout so refresh can toggle it; the same holds for the connect button and
    // the waiting box.
    m_connectedRow = buildConnectedRow();
    // No text yet; refresh sets it to the connect or the connecting wording.
    m_connectButton =
        new QPushButton(symbolIcon(QStringLiteral("cloud.badge.plus"), Theme::primaryText()), {});
    m_connectButton->setObjectName(QStringLiteral("connectGoogleButton"));
    m_connectButton->setFont(Theme::font(12));
    // Goes through startConnecting rather than straight to the manager, because the browser opener
    // must be installed first.
    connect(m_connectButton, &QPushButton::clicked, this, &GoogleConnectPanel::startConnecting);
    m_waitingBox = buildWaitingBox();

    // Why the last attempt failed (no client ID set, say); the connection clears it on retry.
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("googleError"));
    m_error->setFont(Theme::font(11));
    m_error->setWordWrap(true);
    Theme::setTextColour(m_error, Theme::red());

    auto *info = new QLabel(QStringLiteral(
        "Photos will be exported to a temp folder then uploaded to your Google Photos library."));
    info->setObjectName(QStringLiteral("googleInfo"));
    info->setFont(Theme::font(11));
    info->setWordWrap(true);
    Theme::setTextColour(info, Theme::secondaryText());
    auto *infoRow = new QHBoxLayout;
    infoRow->setSpacing(6);
    infoRow->addWidget(new SymbolLabel(QStringLiteral("info.circle"), Theme::secondaryText(), 14), 0,
                       Qt::AlignTop);
    infoRow->addWidget(info, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_connectedRow);
    layout->addWidget(m_connectButton, 0, Qt::AlignLeft);
    layout->addWidget(m_waitingBox);
    layout->addWidget(m_error);
    // Carries the installation hint only when no client ID is set; otherwise setDetail with an
    // empty text hides it.
    m_errorDetail = new DetailsDisclosure;
    m_errorDetail->setObjectName(QStringLiteral("googleErrorDetail"));
    layout->addWidget(m_errorDetail);
    layout->addLayout(infoRow);

    connect(&m_oauth, &GoogleOAuthManager::isConnectedChanged, this, &GoogleConnectPanel::refresh);
    connect(&m_oauth, &GoogleOAuthManager::isConnectingChanged, this, &GoogleConnectPanel::refresh);
    connect(&m_oauth, &GoogleOAuthManager::errorMessageChanged, this, &GoogleConnectPanel::refresh);
    // Initial sync with the manager's state before any signal arrives.
    refresh();
}

QWidget *GoogleConnectPanel::buildConnectedRow() {
    auto *connected = new QLabel(QStringLiteral("Connected to Google Photos"));
    connected->setFont(Theme::font(12, QFont::Medium));
    auto *disconnect = new QPushButton(QStringLiteral("Disconnect"));
    disconnect->setObjectName(QStringLiteral("disconnectGoogleButton"));
    disconnect->setFont(Theme::font(12));
    // Disconnect only calls the manager; the panel itself changes only through the manager's
    // change signals.
    connect(disconnect, &QPushButton::clicked, this, [this] { m_oauth.disconnect(); });
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("googleConnectedRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), Theme::green(), 16));
    layout->addWidget(connected, 1);
    layout->addWidget(disconnect);
    return row;
}

QWidget *GoogleConnectPanel::buildWaitingBox() {
    auto *note = new QLabel(QStringLiteral("Finish signing in to Google in your browser. If no browser "
                                           "opened, copy this address into one:"));
    note->setFont(Theme::font(11));
    note->setWordWrap(true);
    Theme::setTextColour(note, Theme::secondaryText());
    // Read-only, so the address can be selected and copied but not edited; Copy puts its whole
    // text on the clipboard.
    m_address = new QLineEdit;
    m_address->setObjectName(QStringLiteral("googleAuthAddress"));
    m_address->setReadOnly(true);
    m_address->setFont(Theme::font(11));
    auto *copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("copyGoogleAddressButton"));
    copy->setFont(Theme::font(12));
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_address->text()); });
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelGoogleConnectButton"));
    cancel->setFont(Theme::font(12));
    // Cancel only asks the manager; once refresh sees that connecting has ended, it clears the
    // address, which hides the waiting box.
    connect(cancel, &QPushButton::clicked, this, [this] { m_oauth.cancelConnect(); });

    auto *addressRow = new QHBoxLayout;
    addressRow->setSpacing(6);
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(copy);
    addressRow->addWidget(cancel);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("googleWaiting"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(note);
    layout->addLayout(addressRow);
    return box;
}

// The desktop's browser gets the address; the panel shows it too.
void GoogleConnectPanel::startConnecting() {
    // The opener is set again on every connect. It fills the field and calls refresh before
    // opening the browser, so the address is on screen whatever the browser does.
    m_oauth.setBrowserOpener([this](const QUrl &url) {
        m_address->setText(url.toString(QUrl::FullyEncoded));
        // Moves the cursor to the start, so a long address shows its beginning rather than its
        // end.
        m_address->setCursorPosition(0);
        // Needed because filling the field emits no manager signal; this reveals the waiting box,
        // which requires a non-empty address.
        refresh();
        QDesktopServices::openUrl(url);
    });
    m_oauth.connect();
}

void GoogleConnectPanel::refresh() {
    const bool connected = m_oauth.isConnected();
    const bool connecting = m_oauth.isConnecting();
    // Outside a sign-in the old address is dropped, so a later attempt never shows it before its
    // own address arrives.
    if (!connecting)
        m_address->clear();
    m_connectedRow->setVisible(connected);
    m_connectButton->setVisible(!connected);
    m_connectButton->setText(connecting ? QStringLiteral("Connecting…")
                                        : QStringLiteral("Connect Google Photos"));
    // Both conditions must hold: while connecting but before the opener has run, the box stays
    // hidden.
    m_waitingBox->setVisible(connecting && !m_address->text().isEmpty());
    // Without a client ID nothing can connect: said at once in a person's words, with the
    // setting's name for whoever installs Orvane behind Details.
    const bool unconfigured = m_oauth.clientID().isEmpty();
    // Disabled during a sign-in so a second connect cannot start, and disabled whenever there is
    // no client ID.
    m_connectButton->setEnabled(!connecting && !unconfigured);
    if (unconfigured) {
        m_error->setText(QStringLiteral("Google Photos is not set up in this copy of Orvane."));
        m_errorDetail->setDetail(
            QStringLiteral("Set the preference ov.googleClientID or the environment variable "
                           "ORVANE_GOOGLE_CLIENT_ID to the application's Google client ID, "
                           "then restart Orvane."));
    } else {
        m_error->setText(m_oauth.errorMessage());
        m_errorDetail->setDetail({});
    }
    // The error label never shows while connected, and an empty message hides it too; the details
    // below are handled separately by setDetail.
    m_error->setVisible(!connected && !m_error->text().isEmpty());
}
