/*
 * Builds the sidebar's three tab rows and its drive line, and keeps them in step with the view
 * model. A row press only asks the model to select that row's tab. The highlight is redrawn in
 * showSelection, which runs on the model's selectedTabChanged signal. The history count and the
 * drive line are likewise redrawn from the model on its change signals. The constructor calls all
 * three show methods once, so the first paint already matches the model.
 */
#include "ui/SidebarView.h"

#include "engine/OrvaneViewModel.h"
#include "ui/SectionLabel.h"
#include "ui/SidebarRow.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SidebarView::SidebarView(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_driveIcon(new SymbolLabel(QString(), Qt::transparent, 15))
    , m_driveLabel(new QLabel) {
    auto *overview = new SidebarRow(QStringLiteral("overview"), QStringLiteral("photo.on.rectangle"),
                                    QStringLiteral("Overview"));
    auto *history =
        new SidebarRow(QStringLiteral("history"), QStringLiteral("clock"), QStringLiteral("History"));
    auto *settings =
        new SidebarRow(QStringLiteral("settings"), QStringLiteral("gearshape"), QStringLiteral("Settings"));
    m_rows = {overview, history, settings};
    // Each lambda captures its own row, so a press sends that row's tab identifier.
    for (SidebarRow *row : m_rows)
        connect(row, &SidebarRow::clicked, this, [this, row] { m_vm.setSelectedTab(row->tab()); });

    m_driveLabel->setFont(Theme::font(13));
    // Plain text, so a drive name that contains markup characters is shown as typed.
    m_driveLabel->setTextFormat(Qt::PlainText);
    auto *drive = new QHBoxLayout;
    drive->setContentsMargins(12, 4, 8, 4);
    drive->setSpacing(9);
    drive->addWidget(m_driveIcon);
    drive->addWidget(m_driveLabel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 12, 6, 12);
    layout->setSpacing(2);
    layout->addWidget(overview);
    layout->addWidget(history);
    layout->addSpacing(14);
    auto *drivesHeading = new SectionLabel(QStringLiteral("Drives"));
    drivesHeading->setContentsMargins(12, 0, 0, 2);
    layout->addWidget(drivesHeading);
    layout->addLayout(drive);
    layout->addSpacing(14);
    layout->addWidget(settings);
    layout->addStretch(1);

    connect(&vm, &OrvaneViewModel::selectedTabChanged, this, &SidebarView::showSelection);
    connect(&vm, &OrvaneViewModel::historyRunsChanged, this, &SidebarView::showHistoryCount);
    connect(&vm, &OrvaneViewModel::destinationURLChanged, this, &SidebarView::showDrive);
    // Run once here because the connections above fire only on later changes.
    showSelection();
    showHistoryCount();
    showDrive();
}

// A linear search over the three rows. It returns nullptr for an identifier that has no row.
SidebarRow *SidebarView::row(const QString &tab) const {
    for (SidebarRow *row : m_rows)
        if (row->tab() == tab)
            return row;
    return nullptr;
}

QString SidebarView::driveText() const {
    return m_driveLabel->text();
}

void SidebarView::showSelection() {
    const QString tab = m_vm.selectedTab();
    // Anything but history and settings shows the overview.
    const QString shown = tab == QLatin1String("history") || tab == QLatin1String("settings")
                              ? tab
                              : QStringLiteral("overview");
    for (SidebarRow *row : m_rows)
        row->setSelected(row->tab() == shown);
}

void SidebarView::showHistoryCount() {
    const qsizetype runs = m_vm.historyRuns().size();
    // Zero runs gives an empty string, which hides the count; 3 runs shows "3".
    row(QStringLiteral("history"))->setTrailingText(runs ? QString::number(runs) : QString());
}

void SidebarView::showDrive() {
    const QUrl destination = m_vm.destinationURL();
    if (destination.isEmpty()) {
        m_driveIcon->setSymbol(QStringLiteral("externaldrive"), Theme::secondaryText());
        m_driveLabel->setText(QStringLiteral("No drive selected"));
    } else {
        m_driveIcon->setSymbol(QStringLiteral("externaldrive.fill"), Theme::deepBlue());
        // Only the last path component is shown, so a destination of /Volumes/Backup reads
        // "Backup". The tooltip below carries the full path.
        m_driveLabel->setText(QFileInfo(destination.toLocalFile()).fileName());
    }
    // With no destination the local file is empty, so the tooltip is empty too.
    m_driveLabel->setToolTip(destination.toLocalFile());
}
