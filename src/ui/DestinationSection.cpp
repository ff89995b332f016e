/*
 * Shows the export destination: a two-segment choice between a local folder and Google Photos,
 * then the page for the chosen one. The segments write the choice to the engine, and refreshChoice
 * writes it back to the segments and shows one page whenever the engine's destination changes. The
 * folder page shows the destination label, a Browse button that asks the engine to choose, and two
 * banners that refreshFolder shows or hides from the engine's chosen and exported URLs. An event
 * filter on the segments keeps keyboard focus on the chosen segment.
 */
#include "ui/DestinationSection.h"

#include "engine/OrvaneViewModel.h"
#include "ui/ElidedLabel.h"
#include "ui/GoogleConnectPanel.h"
#include "ui/InfoBanner.h"
#include "ui/SectionLabel.h"
#include "ui/SymbolIcons.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"
#include "ui/TintedBox.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Cleaned so that two spellings of one folder, such as one with a trailing slash, compare equal.
QString folderPath(const QUrl &url) {
    return QDir::cleanPath(url.toLocalFile());
}

// Writes each component as a 0–255 integer, alpha included, for use inside a style sheet.
QString rgba(const QColor &colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// One half of the two-way choice: a radio button (to the keyboard and to screen readers)
// that looks like a segment, the chosen one raised on a lighter ground as on either palette.
QRadioButton *segment(const QString &icon, const QString &text, const QString &objectName) {
    const QColor primary = Theme::primaryText();
    // On a dark palette the chosen segment sits on a 22% wash of the text colour, since plain
    // white there would overwhelm the light text.
    const QColor chosen = Theme::isDarkPalette() ? Theme::withOpacity(primary, 0.22) : QColor(Qt::white);
    auto *button = new QRadioButton(text);
    button->setIcon(symbolIcon(icon, primary));
    button->setObjectName(objectName);
    button->setFont(Theme::font(12));
    button->setIconSize(QSize(14, 14));
    button->setCursor(Qt::PointingHandCursor);
    // The indicator is given zero size and no image, so only the icon and label show and each
    // button looks like a segment.
    button->setStyleSheet(
        QStringLiteral("QRadioButton { border: 1px solid transparent; border-radius: 5px; "
                       "padding: 4px 14px; background: transparent; color: %1; }"
                       "QRadioButton::indicator { image: none; border: none; width: 0px; height: 0px; "
                       "margin: 0px; }"
                       "QRadioButton:checked { background: %2; border-color: %3; }"
                       "QRadioButton:focus { border-color: %4; }")
            .arg(rgba(primary), rgba(chosen), rgba(Theme::withOpacity(primary, 0.15)),
                 rgba(Theme::lightBlue())));
    return button;
}

} // namespace

QString DestinationSection::destinationChangedMessage(const QUrl &exported, const QUrl &chosen) {
    // No message while either URL is empty or both clean to the same folder; otherwise it names
    // only the exported folder's last part, so an export to /Volumes/Drive/Archive gives
    // "…destination: Archive.".
    if (exported.isEmpty() || chosen.isEmpty() || folderPath(exported) == folderPath(chosen))
        return {};
    return QStringLiteral("Delete will verify against the export destination: ") +
           QFileInfo(folderPath(exported)).fileName() + QStringLiteral(".");
}

DestinationSection::DestinationSection(OrvaneViewModel &vm, GoogleOAuthManager &oauth, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm) {
    // The folder page is built before refreshChoice runs, since refreshChoice changes its
    // visibility.
    m_folderPage = buildFolderPage();
    m_googlePage = new GoogleConnectPanel(oauth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new SectionLabel(QStringLiteral("Destination")));
    layout->addWidget(buildChoice(), 0, Qt::AlignLeft);
    layout->addWidget(m_folderPage);
    layout->addWidget(m_googlePage);
    layout->addStretch();

    connect(&m_vm, &OrvaneViewModel::exportDestinationChanged, this, &DestinationSection::refreshChoice);
    for (auto signal : {&OrvaneViewModel::destinationURLChanged, &OrvaneViewModel::destinationLabelChanged,
                        &OrvaneViewModel::exportedDestinationURLChanged})
        connect(&m_vm, signal, this, &DestinationSection::refreshFolder);
    // The initial calls set the segments, the page and the banners from the engine's state at
    // construction.
    refreshChoice();
    refreshFolder();
}

QWidget *DestinationSection::buildChoice() {
    // Both segments share this box as parent, so Qt's auto-exclusive radio buttons keep exactly
    // one checked.
    auto *box = new TintedBox(Theme::withOpacity(Theme::primaryText(), 0.08));
    box->setObjectName(QStringLiteral("destinationChoice"));
    m_folderChoice = segment(QStringLiteral("externaldrive"), QStringLiteral("External Drive / Folder"),
                             QStringLiteral("localFolderChoice"));
    m_googleChoice = segment(QStringLiteral("cloud"), QStringLiteral("Google Photos"),
                             QStringLiteral("googlePhotosChoice"));
    // Whatever checks a segment (a click, the arrow keys, an accessibility action) chooses.
    connect(m_folderChoice, &QRadioButton::toggled, this, [this](bool checked) {
        // Checking one segment unchecks the other, which also emits toggled; only the newly
        // checked one writes to the engine.
        if (checked)
            m_vm.setExportDestination(ExportDestination::LocalFolder);
    });
    connect(m_googleChoice, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            m_vm.setExportDestination(ExportDestination::GooglePhotos);
    });
    m_folderChoice->installEventFilter(this);
    m_googleChoice->installEventFilter(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(m_folderChoice);
    row->addWidget(m_googleChoice);
    return box;
}

QWidget *DestinationSection::buildFolderPage() {
    m_destinationLabel = new ElidedLabel;
    m_destinationLabel->setObjectName(QStringLiteral("destinationLabel"));
    m_destinationLabel->setFont(Theme::font(12));
    auto *browse = new QPushButton(QStringLiteral("Browse…"));
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setFont(Theme::font(12));
    connect(browse, &QPushButton::clicked, &m_vm, &OrvaneViewModel::chooseDestination);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(8);
    folderRow->addWidget(new SymbolLabel(QStringLiteral("externaldrive"), Theme::secondaryText(), 16));
    folderRow->addWidget(m_destinationLabel, 1);
    folderRow->addWidget(browse);

    m_changedBanner = new InfoBanner(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(),
                                     QStringLiteral("Destination changed"), {});
    m_changedBanner->setObjectName(QStringLiteral("destinationChangedBanner"));
    m_noDestinationBanner = new InfoBanner(
        QStringLiteral("externaldrive.badge.exclamationmark"), Theme::orange(),
        QStringLiteral("No destination selected"),
        QStringLiteral("Choose an external drive or folder to archive your photos and videos."));
    m_noDestinationBanner->setObjectName(QStringLiteral("noDestinationBanner"));

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(folderRow);
    layout->addWidget(m_changedBanner);
    layout->addWidget(m_noDestinationBanner);
    return page;
}

// The focus ring follows the choice: focus arriving on the segment not chosen (the first
// control of a window, say) goes on to the chosen one; a click chooses first anyway.
bool DestinationSection::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn && (watched == m_folderChoice || watched == m_googleChoice)) {
        auto *segment = static_cast<QRadioButton *>(watched);
        QRadioButton *chosen = segment == m_folderChoice ? m_googleChoice : m_folderChoice;
        // Moved only when the other segment is checked, so with neither checked focus stays where
        // it landed.
        if (!segment->isChecked() && chosen->isChecked() &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
            QMetaObject::invokeMethod(
                chosen, [chosen] { chosen->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    // The event is never consumed here; the segment still receives its FocusIn.
    return QWidget::eventFilter(watched, event);
}

void DestinationSection::refreshChoice() {
    const bool google = m_vm.exportDestination() == ExportDestination::GooglePhotos;
    m_folderChoice->setChecked(!google);
    m_googleChoice->setChecked(google);
    // When the engine's choice changes elsewhere while the segment now unchosen has focus, focus
    // moves to the chosen one, as the event filter does.
    if (QRadioButton *other = google ? m_folderChoice : m_googleChoice; other->hasFocus())
        (google ? m_googleChoice : m_folderChoice)->setFocus(Qt::OtherFocusReason);
    // Only the shown page takes room, so the page below does not jump by the other's height.
    m_folderPage->setVisible(!google);
    m_googlePage->setVisible(google);
}

void DestinationSection::refreshFolder() {
    m_destinationLabel->setFullText(m_vm.destinationLabel());
    const QString changed = destinationChangedMessage(m_vm.exportedDestinationURL(), m_vm.destinationURL());
    m_changedBanner->setMessage(changed);
    // The message decides the banner: an empty message hides it.
    m_changedBanner->setVisible(!changed.isEmpty());
    // Shown only while no destination URL is set, independently of the changed banner.
    m_noDestinationBanner->setVisible(m_vm.destinationURL().isEmpty());
}
