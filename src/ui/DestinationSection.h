#pragma once

#include <QWidget>

class ElidedLabel;
class GoogleOAuthManager;
class InfoBanner;
class OrvaneViewModel;
class QRadioButton;

// Where the next export goes: a folder (with its path, a browse button and warnings
// about it) or Google Photos (with the state of the connection).
class DestinationSection : public QWidget {
    Q_OBJECT
public:
    DestinationSection(OrvaneViewModel &vm, GoogleOAuthManager &oauth, QWidget *parent = nullptr);

    // The warning for a destination other than the one the last export went to; empty
    // when there is nothing to warn about.
    static QString destinationChangedMessage(const QUrl &exported, const QUrl &chosen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildChoice();
    QWidget *buildFolderPage();
    void refreshChoice();
    void refreshFolder();

    OrvaneViewModel &m_vm;
    QRadioButton *m_folderChoice = nullptr;
    QRadioButton *m_googleChoice = nullptr;
    QWidget *m_folderPage = nullptr;
    QWidget *m_googlePage = nullptr;
    ElidedLabel *m_destinationLabel = nullptr;
    InfoBanner *m_changedBanner = nullptr;
    InfoBanner *m_noDestinationBanner = nullptr;
};
