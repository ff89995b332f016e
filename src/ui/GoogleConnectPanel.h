#pragma once

#include <QWidget>

class DetailsDisclosure;
class GoogleOAuthManager;
class QLabel;
class QLineEdit;
class QPushButton;

// The Google Photos side of the destination: connected (with Disconnect), or the Connect
// button. While a connection waits for the browser, the address it opened is shown with
// a Copy button, for when no browser came up, and Cancel ends the wait.
class GoogleConnectPanel : public QWidget {
    Q_OBJECT
public:
    explicit GoogleConnectPanel(GoogleOAuthManager &oauth, QWidget *parent = nullptr);

private:
    QWidget *buildConnectedRow();
    QWidget *buildWaitingBox();
    void startConnecting();
    void refresh();

    GoogleOAuthManager &m_oauth;
    QWidget *m_connectedRow = nullptr;
    QPushButton *m_connectButton = nullptr;
    QWidget *m_waitingBox = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_error = nullptr;
    DetailsDisclosure *m_errorDetail = nullptr;
};
