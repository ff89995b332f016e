/*
 * Shows an export run as stacked sections: an overall label and bar, an iCloud download box, the
 * export and upload phase panels, and a wrapping row of counts. The constructor builds each
 * section once, connects the view model's change signals to one refresh slot per section, and then
 * calls every refresh so the widgets start from the current state. Each refresh reads all of its
 * values from the view model again, so any of its signals can trigger it, in any order. Each
 * section shows or hides itself from the view model's phase flags.
 */
#include "ui/ExportProgressView.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ElidedLabel.h"
#include "ui/FlowLayout.h"
#include "ui/IconTextLabel.h"
#include "ui/PhasePanel.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"
#include "ui/ThinProgressBar.h"
#include "ui/TintedBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// Locale-grouped count, used only for the exported and already-on-SSD counts of the summary.
QString grouped(qint64 count) {
    return QLocale().toString(count);
}

// A parentless label in the secondary text colour at the given point size; it gets a parent once
// it is put in a layout.
QLabel *secondaryLabel(double points) {
    auto *label = new QLabel;
    label->setFont(Theme::font(points));
    Theme::setTextColour(label, Theme::secondaryText());
    return label;
}

} // namespace

ExportProgressView::ExportProgressView(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_batchPanel(new PhasePanel)
    , m_uploadPanel(new PhasePanel) {
    m_batchPanel->setObjectName(QStringLiteral("exportPhasePanel"));
    m_uploadPanel->setObjectName(QStringLiteral("uploadPhasePanel"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The build calls come before the connections below, because the refresh slots write through
    // the pointers the builders set.
    layout->addWidget(buildOverall());
    layout->addWidget(buildDownloadBox());
    layout->addWidget(m_batchPanel);
    layout->addWidget(m_uploadPanel);
    layout->addWidget(buildSummary());

    using VM = OrvaneViewModel;
    // Several signals feed each slot, and each slot recomputes its whole section, so signals that
    // fire together just repeat the same work. The downloaded-from-cloud, download-failure,
    // uploaded, Google-skipped and upload-phase signals each reach two slots, their section's and
    // the summary's.
    for (auto signal : {&VM::progressChanged, &VM::progressLabelChanged})
        connect(&vm, signal, this, &ExportProgressView::refreshOverall);
    for (auto signal :
         {&VM::downloadPhaseChanged, &VM::chunkLabelChanged, &VM::availableSpaceGBChanged,
          &VM::currentDownloadFileChanged, &VM::downloadStatusChanged, &VM::chunkProgressChanged,
          &VM::downloadedFromCloudChanged, &VM::downloadFailuresChanged})
        connect(&vm, signal, this, &ExportProgressView::refreshDownload);
    for (auto signal : {&VM::batchPhaseChanged, &VM::batchLabelChanged, &VM::currentExportFileChanged,
                        &VM::batchSpeedLabelChanged, &VM::batchETALabelChanged})
        connect(&vm, signal, this, &ExportProgressView::refreshBatch);
    for (auto signal : {&VM::uploadPhaseChanged, &VM::uploadTotalCountChanged, &VM::uploadedCountChanged,
                        &VM::googleSkippedCountChanged, &VM::uploadCurrentFileChanged,
                        &VM::uploadSpeedLabelChanged, &VM::uploadETALabelChanged})
        connect(&vm, signal, this, &ExportProgressView::refreshUpload);
    for (auto signal : {&VM::exportedCountChanged, &VM::skippedCountChanged, &VM::downloadedFromCloudChanged,
                        &VM::uploadedCountChanged, &VM::googleSkippedCountChanged, &VM::uploadPhaseChanged,
                        &VM::downloadFailuresChanged, &VM::errorCountChanged})
        connect(&vm, signal, this, &ExportProgressView::refreshSummary);

    // Initial sync, so the view matches the view model before any signal arrives.
    refreshOverall();
    refreshDownload();
    refreshBatch();
    refreshUpload();
    refreshSummary();
}

QWidget *ExportProgressView::buildOverall() {
    m_progressLabel = new QLabel;
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressLabel->setFont(Theme::font(12));
    m_progressLabel->setWordWrap(true);
    m_progressBar = new ThinProgressBar(Theme::deepBlue());
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setAccessibleName(QStringLiteral("Export progress"));
    m_percent = new QLabel;
    m_percent->setObjectName(QStringLiteral("progressPercent"));
    m_percent->setFont(Theme::font(11, QFont::Medium));

    // The bar takes all spare width (stretch 1), and the percent label sits at its right.
    auto *barRow = new QHBoxLayout;
    barRow->setSpacing(8);
    barRow->addWidget(m_progressBar, 1, Qt::AlignVCenter);
    barRow->addWidget(m_percent);

    auto *overall = new QWidget;
    auto *layout = new QVBoxLayout(overall);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_progressLabel);
    layout->addLayout(barRow);
    return overall;
}

TintedBox *ExportProgressView::buildDownloadBox() {
    // Two tints of deep blue, at 4% and 12% opacity.
    m_downloadBox = new TintedBox(Theme::withOpacity(Theme::deepBlue(), 0.04),
                                  Theme::withOpacity(Theme::deepBlue(), 0.12));
    m_downloadBox->setObjectName(QStringLiteral("downloadBox"));

    m_downloadTitle = new QLabel;
    m_downloadTitle->setObjectName(QStringLiteral("downloadTitle"));
    m_downloadTitle->setFont(Theme::font(12, QFont::Medium));
    m_freeSpace = new IconTextLabel(QStringLiteral("externaldrive"), Theme::secondaryText(), 10);
    m_freeSpace->setObjectName(QStringLiteral("freeSpaceBadge"));
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolLabel(QStringLiteral("icloud.and.arrow.down"), Theme::lightBlue(), 16));
    header->addWidget(m_downloadTitle, 1);
    // The free-space text sits in its own tinted badge, so refreshDownload can hide the badge and
    // the text together.
    m_freeSpaceBadge = new TintedBox(Theme::withOpacity(Theme::primaryText(), 0.06));
    auto *badge = new QHBoxLayout(m_freeSpaceBadge);
    badge->setContentsMargins(6, 2, 6, 2);
    badge->addWidget(m_freeSpace);
    header->addWidget(m_freeSpaceBadge);

    // File names can be long, so this label elides in the middle rather than widening the box.
    m_downloadFile = new ElidedLabel;
    m_downloadFile->setObjectName(QStringLiteral("downloadFile"));
    m_downloadFile->setFont(Theme::font(11));
    m_downloadStatus = secondaryLabel(11);
    m_downloadStatus->setObjectName(QStringLiteral("downloadStatus"));
    m_chunkBar = new ThinProgressBar(Theme::lightBlue());
    m_chunkBar->setObjectName(QStringLiteral("chunkBar"));
    m_chunkBar->setAccessibleName(QStringLiteral("Download progress"));

    m_downloaded = secondaryLabel(11);
    m_downloaded->setObjectName(QStringLiteral("downloadedCount"));
    // Failure count in orange; refreshDownload hides it while it is zero.
    m_downloadFailed = new QLabel;
    m_downloadFailed->setObjectName(QStringLiteral("downloadFailedCount"));
    m_downloadFailed->setFont(Theme::font(11));
    Theme::setTextColour(m_downloadFailed, Theme::orange());
    auto *totals = new QHBoxLayout;
    totals->setSpacing(12);
    totals->addWidget(m_downloaded);
    totals->addWidget(m_downloadFailed);
    totals->addStretch(1);

    auto *layout = new QVBoxLayout(m_downloadBox);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(5);
    layout->addLayout(header);
    layout->addWidget(m_downloadFile);
    layout->addWidget(m_downloadStatus);
    layout->addWidget(m_chunkBar);
    layout->addLayout(totals);
    return m_downloadBox;
}

QWidget *ExportProgressView::buildSummary() {
    // Every summary entry is an icon-and-text label with an object name; its text and visibility
    // come later from refreshSummary.
    const auto count = [](const char *name, const QString &symbol, const QColor &colour) {
        auto *label = new IconTextLabel(symbol, colour, 11);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    const QColor secondary = Theme::secondaryText();
    m_exported = count("summaryExported", QStringLiteral("checkmark.circle.fill"), Theme::green());
    m_onSSD = count("summaryOnSSD", QStringLiteral("externaldrive"), secondary);
    m_fromICloud = count("summaryFromICloud", QStringLiteral("icloud.and.arrow.down"), Theme::lightBlue());
    m_toGoogle = count("summaryToGoogle", QStringLiteral("arrow.up.to.cloud.fill"), Theme::lightBlue());
    m_alreadyInGoogle = count("summaryAlreadyInGoogle", QStringLiteral("checkmark"), secondary);
    m_dlFailed =
        count("summaryDownloadFailed", QStringLiteral("exclamationmark.triangle.fill"), Theme::orange());
    m_errors = count("summaryErrors", QStringLiteral("xmark.circle.fill"), Theme::red());

    // The counts wrap onto a second line rather than widen the window.
    auto *summary = new QWidget;
    summary->setObjectName(QStringLiteral("summaryRow"));
    // 14 px between items on a line and 4 px between wrapped lines.
    auto *layout = new FlowLayout(summary, 14, 4);
    layout->setContentsMargins(0, 4, 0, 0);
    // The counts read in this order, left to right, wrapping as needed.
    for (IconTextLabel *label :
         {m_exported, m_onSSD, m_fromICloud, m_toGoogle, m_alreadyInGoogle, m_dlFailed, m_errors})
        layout->addWidget(label);
    return summary;
}

void ExportProgressView::refreshOverall() {
    const QString label = m_vm.progressLabel();
    m_progressLabel->setText(label);
    m_progressLabel->setVisible(!label.isEmpty());
    // progress() is used as a fraction from 0 to 1. For 0.456 the bar fills 45.6% and the label
    // shows "45%", because the cast truncates instead of rounding.
    m_progressBar->setFraction(m_vm.progress());
    m_percent->setText(QString::number(qint64(m_vm.progress() * 100)) + QStringLiteral("%"));
}

void ExportProgressView::refreshDownload() {
    // The whole box is shown only while downloadPhase() is true; its contents are still updated
    // while it is hidden.
    m_downloadBox->setVisible(m_vm.downloadPhase());
    const QString chunk = m_vm.chunkLabel();
    // Without a chunk label the title is generic; with one, the chunk label follows a dash.
    m_downloadTitle->setText(chunk.isEmpty() ? QStringLiteral("Downloading from iCloud…")
                                             : QStringLiteral("Downloading — ") + chunk);
    const double freeGB = m_vm.availableSpaceGB();
    // Zero or negative free space hides the badge, but the text is still set: 12.34 gives "12.3 GB
    // free".
    m_freeSpaceBadge->setVisible(freeGB > 0);
    m_freeSpace->setText(QString::asprintf("%.1f GB free", freeGB));
    const QString file = m_vm.currentDownloadFile();
    // An empty current file shows a placeholder instead of a blank line.
    m_downloadFile->setFullText(file.isEmpty() ? QStringLiteral("Preparing…") : file);
    m_downloadStatus->setText(m_vm.downloadStatus());
    m_downloadStatus->setVisible(!m_vm.downloadStatus().isEmpty());
    m_chunkBar->setFraction(m_vm.chunkProgress());
    m_downloaded->setText(QString::number(m_vm.downloadedFromCloud()) + QStringLiteral(" downloaded"));
    m_downloadFailed->setText(QString::number(m_vm.downloadFailures()) + QStringLiteral(" failed"));
    // Hidden only at exactly zero failures; any other value shows.
    m_downloadFailed->setVisible(m_vm.downloadFailures() != 0);
}

void ExportProgressView::refreshBatch() {
    // Shown only during the batch phase; the content below is refreshed even while the panel is
    // hidden.
    m_batchPanel->setVisible(m_vm.batchPhase());
    // The title already counts the batch's files against the tool's own total; a second
    // count against the eligible assets would disagree with it.
    m_batchPanel->setContent({.icon = QStringLiteral("externaldrive.fill"),
                              .iconColor = Theme::deepBlue(),
                              .title = m_vm.batchLabel(),
                              .currentFile = m_vm.currentExportFile(),
                              .xOfY = std::nullopt,
                              .speedLabel = m_vm.batchSpeedLabel(),
                              .etaLabel = m_vm.batchETALabel(),
                              .progress = std::nullopt,
                              .accentColor = Theme::deepBlue()});
}

void ExportProgressView::refreshUpload() {
    m_uploadPanel->setVisible(m_vm.uploadPhase());
    // Items skipped because they are already in Google Photos count as done, together with the
    // uploads.
    const qint64 total = m_vm.uploadTotalCount();
    const qint64 done = m_vm.uploadedCount() + m_vm.googleSkippedCount();
    PhasePanelContent content{.icon = QStringLiteral("arrow.up.to.cloud.fill"),
                              .iconColor = Theme::lightBlue(),
                              .title = QStringLiteral("Uploading to Google Photos…"),
                              .currentFile = m_vm.uploadCurrentFile(),
                              .xOfY = std::nullopt,
                              .speedLabel = m_vm.uploadSpeedLabel(),
                              .etaLabel = m_vm.uploadETALabel(),
                              .progress = std::nullopt,
                              .accentColor = Theme::lightBlue()};
    // Without a positive total, the plain title stays and there is no count line or progress,
    // which also keeps the division below from dividing by zero. Example: 30 uploaded and 10
    // already there, out of 80, gives "40 of 80" and progress 0.5.
    if (total >= 1) {
        content.title = QStringLiteral("Uploading to Google Photos — %1 of %2").arg(done).arg(total);
        content.xOfY = QStringLiteral("%1 uploaded · %2 already there")
                           .arg(m_vm.uploadedCount())
                           .arg(m_vm.googleSkippedCount());
        content.progress = double(done) / double(total);
    }
    // The content is set whether or not the panel is visible, so it is already current when the
    // phase starts.
    m_uploadPanel->setContent(content);
}

void ExportProgressView::refreshSummary() {
    // The first two counts are grouped; the others are plain integers.
    const auto show = [](IconTextLabel *label, bool shown, const QString &text) {
        label->setText(text);
        label->setVisible(shown);
    };
    const auto plain = [](qint64 count) {
        return QString::number(count);
    };
    // The Google counts show only while the upload phase is off, so they do not repeat the upload
    // panel's live figures.
    const bool afterUpload = !m_vm.uploadPhase();
    // The exported and already-on-SSD counts always show, even at zero.
    show(m_exported, true, grouped(m_vm.exportedCount()) + QStringLiteral(" exported"));
    show(m_onSSD, true, grouped(m_vm.skippedCount()) + QStringLiteral(" already on SSD"));
    // Each remaining count shows only when it is at least one.
    show(m_fromICloud, m_vm.downloadedFromCloud() >= 1,
         plain(m_vm.downloadedFromCloud()) + QStringLiteral(" from iCloud"));
    show(m_toGoogle, afterUpload && m_vm.uploadedCount() > 0,
         plain(m_vm.uploadedCount()) + QStringLiteral(" to Google Photos"));
    show(m_alreadyInGoogle, afterUpload && m_vm.googleSkippedCount() > 0,
         plain(m_vm.googleSkippedCount()) + QStringLiteral(" already in Google Photos"));
    show(m_dlFailed, m_vm.downloadFailures() >= 1,
         plain(m_vm.downloadFailures()) + QStringLiteral(" DL failed"));
    show(m_errors, m_vm.errorCount() >= 1, plain(m_vm.errorCount()) + QStringLiteral(" errors"));
}
