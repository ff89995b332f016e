/*
 * Drives the archive-check panel from the view model's signals. Check or Repair records the
 * folder, resets and shows the progress row, and hands the work to the view model. The view
 * model's progress signal feeds showProgress, and its finish signal feeds showResult, which hides
 * the progress and shows one result row. refresh runs on phase, history and destination changes,
 * and at each start and end, so the buttons follow whether the engine is busy and whether there is
 * a folder to read. The m_checking flag is shared state: progress is ignored while it is false,
 * and Stop shows only while it is true.
 */
#include "ui/ArchiveCheckPanel.h"

#include "engine/ArchiveCheck.h"
#include "engine/OrvaneViewModel.h"
#include "platform/ByteUnits.h"
#include "platform/RemainingTime.h"
#include "ui/ButtonStyles.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"
#include "ui/ThinProgressBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two decimals in the user's locale, so the separator follows their settings.
QString gigabytes(qint64 bytes) {
    return QLocale().toString(double(bytes) / bytesPerGB, 'f', 2) + QStringLiteral(" GB");
}

// Singular only for exactly one, so zero reads "0 files".
QString files(qint64 count) {
    return QLocale().toString(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

} // namespace

ArchiveCheckPanel::ArchiveCheckPanel(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_subject(new QLabel)
    , m_check(new QPushButton(QStringLiteral("Check archive")))
    , m_stop(new QPushButton(QStringLiteral("Stop")))
    , m_progressRow(new QWidget)
    , m_bar(new ThinProgressBar(Theme::deepBlue()))
    , m_progressText(new QLabel)
    , m_resultRow(new QWidget)
    , m_resultIcon(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), Theme::green(), 16))
    , m_resultText(new QLabel)
    , m_repair(new QPushButton(QStringLiteral("Repair"))) {
    // Fixed object names let these widgets be found by name with findChild.
    m_check->setObjectName(QStringLiteral("checkArchiveButton"));
    m_stop->setObjectName(QStringLiteral("stopCheckButton"));
    m_repair->setObjectName(QStringLiteral("repairArchiveButton"));
    m_progressText->setObjectName(QStringLiteral("checkProgressText"));
    m_resultText->setObjectName(QStringLiteral("checkResultText"));
    m_resultRow->setObjectName(QStringLiteral("checkResult"));
    m_bar->setAccessibleName(QStringLiteral("Archive check progress"));
    SecondaryButtonStyle::apply(m_check);
    RedButtonStyle::apply(m_stop);
    SecondaryButtonStyle::apply(m_repair);
    m_subject->setFont(Theme::font(11));
    m_subject->setWordWrap(true);
    Theme::setTextColour(m_subject, Theme::secondaryText());
    m_progressText->setFont(Theme::font(11));
    Theme::setTextColour(m_progressText, Theme::secondaryText());
    m_resultText->setFont(Theme::font(12));
    m_resultText->setWordWrap(true);
    m_resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *title = new QLabel(QStringLiteral("Archive check"));
    title->setFont(Theme::font(13, QFont::DemiBold));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(m_subject);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addLayout(texts, 1);
    header->addWidget(m_check, 0, Qt::AlignVCenter);
    header->addWidget(m_stop, 0, Qt::AlignVCenter);

    auto *progress = new QVBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    progress->addWidget(m_bar);
    progress->addWidget(m_progressText);

    auto *result = new QHBoxLayout(m_resultRow);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(8);
    result->addWidget(m_resultIcon, 0, Qt::AlignTop);
    result->addWidget(m_resultText, 1);
    result->addWidget(m_repair, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(m_progressRow);
    column->addWidget(m_resultRow);
    // Both rows start hidden: start shows the progress row, and showResult swaps it for the result
    // row.
    m_progressRow->hide();
    m_resultRow->hide();

    connect(m_check, &QPushButton::clicked, this, [this] { start(false); });
    connect(m_repair, &QPushButton::clicked, this, [this] { start(true); });
    // Stop uses the view model's general cancel; the check still ends through
    // archiveCheckFinished, whose stopped case showResult words.
    connect(m_stop, &QPushButton::clicked, &m_vm, &OrvaneViewModel::cancel);
    connect(&m_vm, &OrvaneViewModel::checkProgressChanged, this, &ArchiveCheckPanel::showProgress);
    connect(&m_vm, &OrvaneViewModel::archiveCheckFinished, this, &ArchiveCheckPanel::showResult);
    for (auto signal : {&OrvaneViewModel::phaseChanged, &OrvaneViewModel::historyRunsChanged,
                        &OrvaneViewModel::destinationURLChanged})
        connect(&m_vm, signal, this, &ArchiveCheckPanel::refresh);
    // Sets the subject text and button states before any signal has arrived.
    refresh();
}

QString ArchiveCheckPanel::archiveFolder() const {
    // Takes the first drive export in historyRuns order that has a path; runs to other
    // destinations are passed over.
    for (const ArchiveRun &run : m_vm.historyRuns())
        if (run.exportDestination == ExportDestination::LocalFolder && !run.destinationPath.isEmpty())
            return run.destinationPath;
    // Falls back to the chosen destination; a URL that is not a local file gives an empty string,
    // which leaves nothing to check.
    return m_vm.destinationURL().toLocalFile();
}

void ArchiveCheckPanel::start(bool repair) {
    m_folder = archiveFolder();
    // With no folder, nothing changes and no check is asked for.
    if (m_folder.isEmpty())
        return;
    // m_checking is set before refresh so that Stop appears, and the bar is zeroed so an earlier
    // run's fraction does not show.
    m_checking = true;
    m_resultRow->hide();
    m_bar->setFraction(0);
    m_progressText->setText(QStringLiteral("Reading the records…"));
    m_progressRow->show();
    refresh();
    // Runs on its own; its end arrives through archiveCheckFinished.
    m_vm.checkArchive(m_folder, repair);
}

void ArchiveCheckPanel::refresh() {
    const QString folder = archiveFolder();
    const AppPhase phase = m_vm.phase();
    // A scan or export in progress blocks a check; Repair is gated the same way but stays hidden
    // unless a result offers it.
    const bool busy = phase == AppPhase::Running || phase == AppPhase::Scanning;
    m_subject->setText(folder.isEmpty()
                           ? QStringLiteral("No archive yet: export to a drive first.")
                           : QStringLiteral("Reads every copy in %1 back against its record.").arg(folder));
    m_check->setEnabled(!folder.isEmpty() && !busy);
    m_repair->setEnabled(!busy);
    m_stop->setVisible(m_checking);
}

// The engine's numbers, worded here.
void ArchiveCheckPanel::showProgress() {
    // Numbers arriving when this panel started no check, or after its result, are dropped.
    if (!m_checking)
        return;
    const ContentCheckProgress progress = m_vm.checkProgress();
    // A zero total leaves the bar empty instead of dividing by zero.
    m_bar->setFraction(progress.bytesTotal > 0 ? double(progress.bytesDone) / double(progress.bytesTotal)
                                               : 0);
    QStringList parts{
        QStringLiteral("%1 of %2").arg(QLocale().toString(progress.filesDone), files(progress.filesTotal)),
        QStringLiteral("%1 of %2").arg(gigabytes(progress.bytesDone), gigabytes(progress.bytesTotal))};
    // Speed and time left wait for a full second and some bytes, so the rate is neither a division
    // by zero nor a jumpy first guess. Example: 600,000,000 bytes in 4 s gives 150,000,000 B/s,
    // shown as "150 MB/s"; with 1,200,000,000 in total, 4 seconds go to remainingTimeText.
    if (progress.seconds >= 1 && progress.bytesDone > 0) {
        const double rate = double(progress.bytesDone) / progress.seconds;
        // Decimal megabytes (1e6 bytes), with no decimals.
        parts << QLocale().toString(rate / 1e6, 'f', 0) + QStringLiteral(" MB/s");
        if (progress.bytesTotal > progress.bytesDone)
            parts << remainingTimeText(double(progress.bytesTotal - progress.bytesDone) / rate);
    }
    m_progressText->setText(parts.join(QStringLiteral(" · ")));
}

void ArchiveCheckPanel::showResult(const ArchiveCheckResult &result) {
    // The flag is cleared before refresh so that Stop hides with the progress row.
    m_checking = false;
    m_progressRow->hide();
    refresh();
    QString text;
    QString icon = QStringLiteral("checkmark.circle.fill");
    QColor colour = Theme::green();
    bool offerRepair = false;
    // Cases are tried in order: a missing archive, then a stop, then all proven, else damage; only
    // the first that matches sets the text and icon.
    if (result.archiveMissing) {
        text = QStringLiteral("The archive at %1 is not there: connect the drive, then check again.")
                   .arg(result.archive);
        icon = QStringLiteral("exclamationmark.triangle.fill");
        colour = Theme::orange();
    } else if (result.stopped) {
        text = QStringLiteral("Check stopped after %1.").arg(files(result.filesChecked));
        icon = QStringLiteral("exclamationmark.triangle.fill");
        colour = Theme::orange();
    } else if (result.allProven()) {
        text = QStringLiteral("All %1 proven (%2).")
                   .arg(files(result.filesProven), gigabytes(result.bytesProven));
        if (!result.repaired.isEmpty())
            text += QStringLiteral(" %1 repaired.").arg(QLocale().toString(qint64(result.repaired.size())));
    } else {
        // Example: 3 damage entries from 120 checked reads "3 of 120 files damaged or missing…".
        const qint64 damaged = result.damage.size();
        text = QStringLiteral("%1 of %2 damaged or missing; the library keeps their items until they are "
                              "archived again.")
                   .arg(QLocale().toString(damaged), files(result.filesChecked));
        if (result.repairAsked)
            text += QStringLiteral(" %1 could not be repaired.")
                        .arg(QLocale().toString(qint64(result.unrepaired.size())));
        icon = QStringLiteral("xmark.circle.fill");
        colour = Theme::red();
        // Repair is offered only after a plain check finds damage; a repair run reports its
        // unrepaired count instead and offers nothing further.
        offerRepair = !result.repairAsked;
    }
    // Unrecorded copies are added to every outcome except a missing archive, including a stopped
    // check.
    if (!result.archiveMissing && !result.unrecorded.isEmpty())
        text +=
            QStringLiteral(" %1 in the archive that no record names.").arg(files(result.unrecorded.size()));
    m_resultIcon->setSymbol(icon, colour);
    m_resultText->setText(text);
    m_repair->setVisible(offerRepair);
    m_resultRow->show();
}
