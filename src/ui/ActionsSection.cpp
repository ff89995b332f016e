/*
 * Builds the actions area of the window: banners for the export engine's state, an iCloud storage
 * hint, a row of Scan, Export and Delete with a rules-changed notice and Stop, and the export
 * progress view. Buttons only call into OrvaneViewModel. Each change signal the section listens to
 * leads to refresh(), which works out every visibility, enabled state and label again from the
 * model. The two deletion dialogs open and close following the model's show flags; present() keeps
 * each open box in a QPointer slot so it is never shown twice.
 */
#include "ui/ActionsSection.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ButtonStyles.h"
#include "ui/ConfirmationBox.h"
#include "ui/DeletionDialogs.h"
#include "ui/DetailsDisclosure.h"
#include "ui/ExportProgressView.h"
#include "ui/InfoBanner.h"
#include "ui/SpinnerView.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"
#include "ui/TintedBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is what the tests and style sheets find each button by.
QPushButton *button(const QString &text, const QString &objectName) {
    auto *result = new QPushButton(text);
    result->setObjectName(objectName);
    return result;
}

} // namespace

ActionsSection::ActionsSection(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_engineNotInstalled(new InfoBanner(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(),
                                          QStringLiteral("Export engine not installed"),
                                          QStringLiteral("Will be installed automatically on first export.")))
    , m_storageHint(new InfoBanner(QStringLiteral("externaldrive.badge.icloud"), Theme::systemBlue(),
                                   QStringLiteral("Enable Optimise Mac Storage"),
                                   QStringLiteral("Go to Photos > Settings > iCloud and turn on Optimise Mac "
                                                  "Storage. This lets Orvane download in chunks without "
                                                  "filling your Mac.")))
    , m_scan(button(QStringLiteral("Scan library"), QStringLiteral("scanButton")))
    , m_stop(button(QStringLiteral("Stop"), QStringLiteral("stopButton")))
    , m_export(button({}, QStringLiteral("exportButton")))
    , m_delete(button(QStringLiteral("Delete from iCloud"), QStringLiteral("deleteButton")))
    , m_progress(new ExportProgressView(vm)) {
    // These builders also set m_installerNote and m_engineFailedMessage, which refresh() uses, so
    // they must run before the refresh() at the end of the constructor.
    m_engineInstalling = buildInstallingRow();
    m_engineFailed = buildEngineFailedBox();
    m_engineNotInstalled->setObjectName(QStringLiteral("engineNotInstalled"));
    m_storageHint->setObjectName(QStringLiteral("storageHint"));
    m_progress->setObjectName(QStringLiteral("exportProgress"));
    // QKeySequence::Refresh is the platform's own refresh key, and the tooltip shows it in the
    // platform's notation.
    m_scan->setShortcut(QKeySequence::Refresh);
    m_scan->setToolTip(QStringLiteral("Scan library (%1)")
                           .arg(QKeySequence(QKeySequence::Refresh).toString(QKeySequence::NativeText)));
    RedButtonStyle::apply(m_stop);
    PrimaryButtonStyle::apply(m_export);
    RedButtonStyle::apply(m_delete);
    SecondaryButtonStyle::apply(m_scan);
    m_rulesChanged = buildRulesChangedReason();

    // Stop has a place of its own at the far end: it never appears under the pointer that
    // has just pressed Scan or Export.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    for (QPushButton *each : {m_scan, m_export, m_delete})
        buttons->addWidget(each);
    buttons->addWidget(m_rulesChanged);
    buttons->addStretch();
    buttons->addWidget(m_stop);

    // Installing the layout on `this` reparents every widget added to it, so the section owns them
    // all.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_engineNotInstalled);
    column->addWidget(m_engineInstalling);
    column->addWidget(m_engineFailed);
    column->addWidget(m_storageHint);
    column->addLayout(buttons);
    column->addWidget(m_progress);
    column->addStretch();

    // The engine's jobs run on their own; the window only starts them.
    connect(m_scan, &QPushButton::clicked, &m_vm, &OrvaneViewModel::startScan);
    // Stop goes through a guard instead of straight to cancel(); see stopUnlessJustShown().
    connect(m_stop, &QPushButton::clicked, this, &ActionsSection::stopUnlessJustShown);
    connect(m_export, &QPushButton::clicked, this, [this] { m_vm.startExport(); });
    connect(m_delete, &QPushButton::clicked, &m_vm, &OrvaneViewModel::requestDelete);

    // Every listed change simply triggers a full refresh, so the order in which the signals arrive
    // does not matter.
    const auto refreshOn = [this](auto signal) {
        connect(&m_vm, signal, this, &ActionsSection::refresh);
    };
    refreshOn(&OrvaneViewModel::engineStatusChanged);
    refreshOn(&OrvaneViewModel::engineInstallerNoteChanged);
    refreshOn(&OrvaneViewModel::statsChanged);
    refreshOn(&OrvaneViewModel::localOnlyChanged);
    refreshOn(&OrvaneViewModel::phaseChanged);
    refreshOn(&OrvaneViewModel::exportDestinationChanged);
    refreshOn(&OrvaneViewModel::canExportChanged);
    refreshOn(&OrvaneViewModel::canDeleteChanged);
    refreshOn(&OrvaneViewModel::settingsChangedAfterScanChanged);
    // The dialogs follow their own flags, not refresh(), so that a refresh does not reopen or
    // close them.
    connect(&m_vm, &OrvaneViewModel::showDeleteConfirmChanged, this, &ActionsSection::presentDeleteConfirm);
    connect(&m_vm, &OrvaneViewModel::showGooglePhotosDeleteWarningChanged, this,
            &ActionsSection::presentGoogleOnlyWarning);
    // Brings the widgets in line with the model's state at construction.
    refresh();
}

QWidget *ActionsSection::buildInstallingRow() {
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("engineInstalling"));
    auto *text = new QLabel(QStringLiteral("Installing export engine…"));
    text->setFont(Theme::font(12));
    Theme::setTextColour(text, Theme::secondaryText());
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new SpinnerView(14));
    line->addWidget(text);
    line->addStretch();
    // Shown with the spinner, so the installer's note can be read while it runs.
    m_installerNote = new DetailsDisclosure;
    m_installerNote->setObjectName(QStringLiteral("installerNote"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(line);
    column->addWidget(m_installerNote);
    return block;
}

QWidget *ActionsSection::buildRulesChangedReason() {
    auto *reason = new QWidget;
    reason->setObjectName(QStringLiteral("rulesChangedReason"));
    auto *text = new QLabel(QStringLiteral("Rules changed — scan again"));
    text->setObjectName(QStringLiteral("rulesChangedText"));
    text->setFont(Theme::font(12, QFont::Medium));
    Theme::setTextColour(text, Theme::orange());
    auto *layout = new QHBoxLayout(reason);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(), 14));
    layout->addWidget(text);
    return reason;
}

// A second click of a double click on Scan or Export must not stop what the first began.
void ActionsSection::stopUnlessJustShown() {
    // m_stopShown starts when refresh() reveals Stop. With a double-click interval of 400 ms, a
    // click 150 ms after Stop appears is ignored, and one at 500 ms cancels.
    if (m_stopShown.isValid() && m_stopShown.elapsed() < QApplication::doubleClickInterval())
        return;
    m_vm.cancel();
}

void ActionsSection::showScanAsMainAction(bool main) {
    // Re-applying the same style is skipped, since refresh() calls this on every change.
    if (m_scanIsMainAction == main)
        return;
    m_scanIsMainAction = main;
    if (main)
        PrimaryButtonStyle::apply(m_scan);
    else
        SecondaryButtonStyle::apply(m_scan);
}

QWidget *ActionsSection::buildEngineFailedBox() {
    auto *box = new TintedBox(Theme::withOpacity(Theme::red(), 0.05), Theme::withOpacity(Theme::red(), 0.2));
    box->setObjectName(QStringLiteral("engineFailed"));
    // What happened and what to do, in a person's words; the installer's own words are
    // one click away.
    auto *title = new QLabel(QStringLiteral("The export engine could not be installed"));
    title->setFont(Theme::font(12, QFont::DemiBold));
    auto *advice = new QLabel(QStringLiteral("Orvane needs it to export. Check the internet connection, "
                                             "then press Retry."));
    advice->setObjectName(QStringLiteral("engineFailedAdvice"));
    advice->setFont(Theme::font(11));
    advice->setWordWrap(true);
    Theme::setTextColour(advice, Theme::secondaryText());
    m_engineFailedMessage = new DetailsDisclosure;
    m_engineFailedMessage->setObjectName(QStringLiteral("engineFailedMessage"));
    auto *retry = button(QStringLiteral("Retry"), QStringLiteral("retryButton"));
    // Retry asks the model to install again; the box goes away when the engine status changes and
    // refresh() runs.
    connect(retry, &QPushButton::clicked, this, [this] { m_vm.installEngineIfNeeded(); });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(advice);
    texts->addWidget(m_engineFailedMessage);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new SymbolLabel(QStringLiteral("xmark.circle.fill"), Theme::red(), 18), 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(retry, 0, Qt::AlignVCenter);
    return box;
}

void ActionsSection::refresh() {
    const EngineStatus status = m_vm.engineStatus();
    m_engineNotInstalled->setVisible(status.kind == EngineStatus::NotInstalled);
    m_engineInstalling->setVisible(status.kind == EngineStatus::Installing);
    m_engineFailed->setVisible(status.kind == EngineStatus::Failed);
    // How the installer was trusted belongs with the rest of its technical detail.
    const QString note = m_vm.engineInstallerNote();
    // The failure box's detail holds the status message and, if there is one, the installer's note
    // on the next line.
    m_engineFailedMessage->setDetail(note.isEmpty() ? status.message
                                                    : status.message + QStringLiteral("\n") + note);
    m_installerNote->setDetail(note);

    // Shown only when at least one asset is optimised-only and local-only mode is off.
    m_storageHint->setVisible(m_vm.stats().optimisedOnly >= 1 && !m_vm.localOnly());

    const AppPhase phase = m_vm.phase();
    const bool running = phase == AppPhase::Running;
    const bool stale = m_vm.settingsChangedAfterScan();
    // Scan is disabled during a scan and during an export or deletion, since a new scan would
    // overlap the running job.
    m_scan->setEnabled(phase != AppPhase::Scanning && !running);
    // Scan gets the primary style when nothing has been scanned yet or the rules changed after the
    // last scan.
    showScanAsMainAction(phase == AppPhase::Idle || stale);
    m_rulesChanged->setVisible(stale && !running);
    // The clock starts only when Stop goes from hidden to shown, so the check must come before
    // setVisible(); later refreshes while it runs do not restart it.
    if (running && m_stop->isHidden())
        m_stopShown.start();
    m_stop->setVisible(running);
    m_export->setText(m_vm.exportDestination() == ExportDestination::GooglePhotos
                          ? QStringLiteral("Export to Google Photos")
                          : QStringLiteral("Export to SSD"));
    m_export->setEnabled(m_vm.canExport() && !running);
    m_delete->setEnabled(m_vm.canDelete() && !running);
    // Progress stays visible after the run ends, until the phase moves on from Done.
    m_progress->setVisible(running || phase == AppPhase::Done);
}

void ActionsSection::presentDeleteConfirm() {
    // When the model clears the flag, any open box is closed; its finished handler then clears the
    // slot.
    if (!m_vm.showDeleteConfirm()) {
        if (m_deleteConfirm)
            m_deleteConfirm->close();
        return;
    }
    // A repeated signal while the box is open does nothing, so there is never a second box.
    if (m_deleteConfirm)
        return;
    present(
        m_deleteConfirm, makeDeleteConfirmDialog(m_vm, this), [this] { m_vm.startDeletion(false); },
        [this] { m_vm.setShowDeleteConfirm(false); });
}

void ActionsSection::presentGoogleOnlyWarning() {
    if (!m_vm.showGooglePhotosDeleteWarning()) {
        if (m_googleOnlyWarning)
            m_googleOnlyWarning->close();
        return;
    }
    // As with the deletion confirmation: one box at a time, closed when the model clears the flag.
    if (m_googleOnlyWarning)
        return;
    present(
        m_googleOnlyWarning, makeGoogleOnlyWarningDialog(m_vm, this), [this] { m_vm.startDeletion(true); },
        [this] { m_vm.setShowGooglePhotosDeleteWarning(false); });
}

void ActionsSection::present(QPointer<QMessageBox> &slot, QMessageBox *box, std::function<void()> confirm,
                             std::function<void()> cancel) {
    // The slot is a QPointer, so it also becomes null if the box is destroyed some other way.
    slot = box;
    connect(box, &QMessageBox::finished, this, [box, &slot, confirm, cancel] {
        // Forget the box first: the engine's answer closes nothing twice.
        slot = nullptr;
        // deleteLater() keeps the box alive until this handler returns, so the box can still be
        // read below.
        box->deleteLater();
        // Confirming starts the deletion; any other ending, including a close forced by the model,
        // counts as a cancel and resets the model's flag.
        if (confirmedAction(*box))
            confirm();
        else
            cancel();
    });
    // open() shows the box window-modal and returns at once; the result arrives through finished.
    box->open();
}
