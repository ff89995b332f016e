/*
 * Builds the Rules panel: an age slider with its cutoff sentence, five rule switches and a
 * protected-album chooser, under a heading that can show a lock notice. Data flows one way. User
 * actions write to the view model, and the model's change signals call refresh, which rereads all
 * state and pushes it into the widgets without echoing back. Album rows are rebuilt only when the
 * available albums change and re-ticked when the chosen set changes. The whole rules area is
 * disabled while an export is verified or a run is active.
 */
#include "ui/RulesSection.h"

#include "engine/OrvaneViewModel.h"
#include "ui/AlbumRow.h"
#include "ui/Divider.h"
#include "ui/RuleToggle.h"
#include "ui/SectionLabel.h"
#include "ui/SymbolLabel.h"
#include "ui/Theme.h"
#include "ui/WheelOnFocusSlider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A count with locale grouping, for example 12345 becomes "12,345" in an English locale.
QString grouped(qint64 count) {
    return QLocale().toString(count);
}

// Below one favourite the line stays generic; with 3 it reads "3 ♥ photos won't be archived or
// deleted".
QString favouritesSubtitle(const LibraryStats &stats) {
    if (stats.favourited < 1)
        return QStringLiteral("Favourited photos won't be archived or deleted");
    return grouped(stats.favourited) + QStringLiteral(" ♥ photos won't be archived or deleted");
}

// Counts appear only when some photos live only in iCloud. For example, 900 ready and 100
// iCloud-only give "Only archive 900 photos already on this Mac — skip the 100 stored only in
// iCloud".
QString localOnlySubtitle(const LibraryStats &stats) {
    if (stats.optimisedOnly < 1)
        return QStringLiteral("Only archive photos already downloaded to this Mac");
    return QStringLiteral("Only archive ") + grouped(stats.readyOriginals) +
           QStringLiteral(" photos already on this Mac — skip the ") + grouped(stats.optimisedOnly) +
           QStringLiteral(" stored only in iCloud");
}

// When albums are chosen one by one, the line points to the chooser instead of giving a count.
QString protectAlbumsSubtitle(bool protectAll, const LibraryStats &stats) {
    if (!protectAll)
        return QStringLiteral("Choose which albums to protect below");
    return grouped(stats.inAlbum) + QStringLiteral(" photos in albums won't be archived or deleted");
}

QString albumSummary(qint64 count) {
    if (count == 0)
        return QStringLiteral("No albums protected — all album photos are eligible");
    // One album takes the singular, "1 album protected from archiving"; 3 gives "3 albums …". This
    // count is not locale-grouped.
    return QString::number(count) + (count == 1 ? QStringLiteral(" album") : QStringLiteral(" albums")) +
           QStringLiteral(" protected from archiving");
}

// Shows the month abbreviation and year in the current locale, for example "Photos and videos
// taken before Mar 2019 will be eligible".
QString cutoffLine(const QDateTime &cutoff) {
    return QStringLiteral("Photos and videos taken before ") +
           QLocale().toString(cutoff.date(), QStringLiteral("MMM yyyy")) +
           QStringLiteral(" will be eligible");
}

// Builds a label with the given font size, weight and text colour.
QLabel *label(const QString &text, double points, const QColor &colour,
              QFont::Weight weight = QFont::Normal) {
    auto *result = new QLabel(text);
    result->setFont(Theme::font(points, weight));
    Theme::setTextColour(result, colour);
    return result;
}

} // namespace

RulesSection::RulesSection(OrvaneViewModel &vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_lockBanner(buildLockNotice())
    , m_rulesArea(new QWidget)
    , m_favourites(new RuleToggle(QStringLiteral("Protect favourites"), {}))
    , m_videosOnly(new RuleToggle(QStringLiteral("Videos only"),
                                  QStringLiteral("Archive videos only — photos will be ignored")))
    , m_photosOnly(new RuleToggle(QStringLiteral("Photos only"),
                                  QStringLiteral("Archive photos only — videos will be ignored")))
    , m_localOnly(new RuleToggle(QStringLiteral("Skip iCloud downloads"), {}))
    , m_protectAlbums(new RuleToggle(QStringLiteral("Protect album photos"), {})) {
    m_lockBanner->setObjectName(QStringLiteral("lockBanner"));
    m_rulesArea->setObjectName(QStringLiteral("rulesArea"));
    m_favourites->setObjectName(QStringLiteral("favouritesToggle"));
    m_videosOnly->setObjectName(QStringLiteral("videosOnlyToggle"));
    m_photosOnly->setObjectName(QStringLiteral("photosOnlyToggle"));
    m_localOnly->setObjectName(QStringLiteral("localOnlyToggle"));
    m_protectAlbums->setObjectName(QStringLiteral("protectAlbumsToggle"));

    auto *rules = new QVBoxLayout(m_rulesArea);
    rules->setContentsMargins(0, 0, 0, 0);
    rules->setSpacing(4);
    rules->addWidget(buildAgeBlock());
    // A divider goes before each toggle, so the age block and every rule are separated by a line.
    for (RuleToggle *toggle : {m_favourites, m_videosOnly, m_photosOnly, m_localOnly, m_protectAlbums}) {
        rules->addWidget(makeDivider());
        rules->addWidget(toggle);
    }
    rules->addWidget(buildAlbumChooser());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Locking after an export moves nothing, least of all the Delete button about to be pressed.
    column->addLayout(headingWithNotice(QStringLiteral("Rules"), m_lockBanner));
    column->addWidget(m_rulesArea);
    column->addStretch();

    // Favourites and local-only write straight to the model. The other three go through methods
    // that also keep the two type filters exclusive or close the album picker.
    connect(m_favourites, &RuleToggle::switched, this, [this](bool on) {
        m_vm.setSkipFavourites(on);
        refresh();
    });
    connect(m_videosOnly, &RuleToggle::switched, this, &RulesSection::writeVideosOnly);
    connect(m_photosOnly, &RuleToggle::switched, this, &RulesSection::writePhotosOnly);
    connect(m_localOnly, &RuleToggle::switched, this, [this](bool on) {
        m_vm.setLocalOnly(on);
        refresh();
    });
    connect(m_protectAlbums, &RuleToggle::switched, this, &RulesSection::writeProtectAllAlbums);
    // Connections are made first; then the rows and widgets are filled from the model's current
    // state, since they start empty.
    connectEngine();
    rebuildAlbumRows();
    refresh();
}

// Only the short title is visible; the tooltip and accessible description carry the reason for the
// lock.
QWidget *RulesSection::buildLockNotice() {
    auto *notice = new QWidget;
    const QString why =
        QStringLiteral("Delete will only remove assets from this export. Re-scan to change rules.");
    notice->setToolTip(why);
    notice->setAccessibleDescription(why);
    auto *text = label(QStringLiteral("Rules locked for this run"), 11, Theme::deepBlueText(), QFont::Medium);
    text->setObjectName(QStringLiteral("lockTitle"));
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new SymbolLabel(QStringLiteral("lock.fill"), Theme::deepBlueText(), 12));
    row->addWidget(text);
    return notice;
}

QWidget *RulesSection::buildAgeBlock() {
    auto *block = new QWidget;
    m_ageLabel = label({}, 22, Theme::primaryText(), QFont::DemiBold);
    m_ageLabel->setObjectName(QStringLiteral("ageLabel"));

    m_slider = new WheelOnFocusSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("ageSlider"));
    m_slider->setAccessibleName(QStringLiteral("Archive age cutoff"));
    // One slider position per age step, so 12 steps give positions 0 to 11.
    m_slider->setRange(0, int(m_vm.ageSteps().size()) - 1);
    m_slider->setSingleStep(1);
    // A page step of 1 makes Page Up, Page Down and clicks in the groove move one age step, just
    // like the arrow keys.
    m_slider->setPageStep(1);
    QPalette tint = m_slider->palette();
    tint.setColor(QPalette::Highlight, Theme::lightBlue());
    m_slider->setPalette(tint);
    // Only user moves should reach the model; refresh sets the slider under a signal blocker.
    connect(m_slider, &QSlider::valueChanged, this, &RulesSection::writeSliderValue);

    auto *ends = new QHBoxLayout;
    // The end captions are fixed text, not read from the age steps.
    ends->addWidget(label(QStringLiteral("6 months old"), 10, Theme::tertiaryText()));
    ends->addStretch();
    ends->addWidget(label(QStringLiteral("20 years old"), 10, Theme::tertiaryText()));

    m_cutoffLine = label({}, 11, Theme::secondaryText());
    m_cutoffLine->setObjectName(QStringLiteral("cutoffLine"));
    m_cutoffLine->setWordWrap(true);

    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(2);
    column->addWidget(label(QStringLiteral("Archive age cutoff"), 11, Theme::secondaryText()));
    column->addWidget(m_ageLabel);
    column->addSpacing(4);
    column->addWidget(m_slider);
    column->addLayout(ends);
    column->addSpacing(4);
    column->addWidget(m_cutoffLine);
    return block;
}

QWidget *RulesSection::buildAlbumChooser() {
    m_albumChooser = new QWidget;
    m_albumChooser->setObjectName(QStringLiteral("albumChooser"));
    m_albumSummary = label({}, 11, Theme::secondaryText());
    m_albumSummary->setObjectName(QStringLiteral("albumSummary"));
    m_albumPickerButton = new QPushButton;
    m_albumPickerButton->setObjectName(QStringLiteral("albumPickerButton"));
    connect(m_albumPickerButton, &QPushButton::clicked, this, &RulesSection::toggleAlbumPicker);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(QStringLiteral("Protected albums"), 12, Theme::primaryText(), QFont::Medium));
    texts->addWidget(m_albumSummary);
    auto *header = new QHBoxLayout;
    header->addLayout(texts, 1);
    header->addWidget(m_albumPickerButton, 0, Qt::AlignVCenter);

    auto *rows = new QWidget;
    m_albumRowsLayout = new QVBoxLayout(rows);
    m_albumRowsLayout->setContentsMargins(0, 0, 0, 0);
    m_albumRowsLayout->setSpacing(3);
    m_noAlbums = label(QStringLiteral("No albums in this library"), 11, Theme::secondaryText());
    m_noAlbums->setContentsMargins(8, 5, 8, 5);
    // The placeholder and the trailing stretch are the layout's first items. Album rows are
    // inserted before the stretch, so everything stacks at the top.
    m_albumRowsLayout->addWidget(m_noAlbums);
    m_albumRowsLayout->addStretch();

    // A long list scrolls inside the panel instead of stretching the page.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("albumList"));
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Capped at 220 px; a longer list scrolls vertically.
    scroll->setMaximumHeight(220);
    m_albumList = scroll;

    auto *column = new QVBoxLayout(m_albumChooser);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(6);
    column->addWidget(makeDivider());
    column->addLayout(header);
    column->addWidget(m_albumList);
    return m_albumChooser;
}

void RulesSection::connectEngine() {
    // A generic lambda accepts any of the model's signal pointers, so each signal below that only
    // needs a refresh is one line.
    const auto refreshOn = [this](auto signal) {
        connect(&m_vm, signal, this, &RulesSection::refresh);
    };
    refreshOn(&OrvaneViewModel::exportVerifiedChanged);
    refreshOn(&OrvaneViewModel::phaseChanged);
    refreshOn(&OrvaneViewModel::sliderValueChanged);
    refreshOn(&OrvaneViewModel::ageLabelChanged);
    refreshOn(&OrvaneViewModel::cutoffDateChanged);
    refreshOn(&OrvaneViewModel::statsChanged);
    refreshOn(&OrvaneViewModel::skipFavouritesChanged);
    refreshOn(&OrvaneViewModel::videosOnlyChanged);
    refreshOn(&OrvaneViewModel::photosOnlyChanged);
    refreshOn(&OrvaneViewModel::localOnlyChanged);
    refreshOn(&OrvaneViewModel::protectAllAlbumsChanged);
    refreshOn(&OrvaneViewModel::showAlbumPickerChanged);
    // A change in the chosen albums also re-ticks the existing rows, without rebuilding them.
    connect(&m_vm, &OrvaneViewModel::albumsToSkipChanged, this, [this] {
        refresh();
        refreshAlbumRows();
    });
    // A new album list rebuilds the rows and re-ticks them; it does not call refresh.
    connect(&m_vm, &OrvaneViewModel::availableAlbumsChanged, this, &RulesSection::rebuildAlbumRows);
}

void RulesSection::refresh() {
    // Locked while a run works on the scan's lists, and after an export for the deletion
    // it proves: the switches never show other rules than the ones in use.
    const bool locked = m_vm.exportVerified() || m_vm.phase() == AppPhase::Running;
    m_lockBanner->setVisible(locked);
    // Disabling the container disables the slider, every switch and the album chooser at once.
    m_rulesArea->setEnabled(!locked);

    m_ageLabel->setText(m_vm.ageLabel());
    {
        // The blocker keeps setValue from emitting valueChanged, which would otherwise send the
        // model's own value back through writeSliderValue.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(m_vm.sliderValue()));
    }
    m_cutoffLine->setText(cutoffLine(m_vm.cutoffDate()));

    const LibraryStats stats = m_vm.stats();
    // setOn only changes the checked state, so these calls never fire switched and never loop back
    // into the model.
    m_favourites->setOn(m_vm.skipFavourites());
    m_favourites->setSubtitle(favouritesSubtitle(stats));
    m_videosOnly->setOn(m_vm.videosOnly());
    m_photosOnly->setOn(m_vm.photosOnly());
    m_localOnly->setOn(m_vm.localOnly());
    m_localOnly->setSubtitle(localOnlySubtitle(stats));
    m_protectAlbums->setOn(m_vm.protectAllAlbums());
    m_protectAlbums->setSubtitle(protectAlbumsSubtitle(m_vm.protectAllAlbums(), stats));

    const bool pickerOpen = m_vm.showAlbumPicker();
    // The chooser is offered only when albums are not all protected; the list inside it shows only
    // while the picker is open.
    m_albumChooser->setVisible(!m_vm.protectAllAlbums());
    m_albumSummary->setText(albumSummary(m_vm.albumsToSkip().size()));
    m_albumPickerButton->setText(pickerOpen ? QStringLiteral("Done") : QStringLiteral("Choose albums…"));
    m_albumList->setVisible(pickerOpen);
}

void RulesSection::rebuildAlbumRows() {
    // Old rows are deleted before new ones are made, and their connections go with them.
    qDeleteAll(m_albumRows);
    m_albumRows.clear();
    const AlbumList albums = m_vm.availableAlbums();
    for (const AlbumInfo &album : albums) {
        auto *row = new AlbumRow(album.id, album.title);
        const QString id = album.id;
        // The id is copied into the lambda because album refers into a list that is gone once this
        // method returns.
        connect(row, &AlbumRow::clicked, this, [this, id] { toggleAlbum(id); });
        // count() - 1 is the stretch's index, so each row lands just above it and after the
        // earlier rows. With only the placeholder and the stretch, count is 2 and the first row
        // goes in at 1.
        m_albumRowsLayout->insertWidget(m_albumRowsLayout->count() - 1, row);
        m_albumRows.append(row);
    }
    // The placeholder shows only when there are no albums.
    m_noAlbums->setVisible(albums.isEmpty());
    // Rows made now would otherwise come last in the window's tab order.
    QWidget *previous = m_albumPickerButton;
    for (AlbumRow *row : std::as_const(m_albumRows)) {
        // The rows are chained after the picker button, so Tab goes from the button through the
        // rows in list order.
        setTabOrder(previous, row);
        previous = row;
    }
    refreshAlbumRows();
}

void RulesSection::refreshAlbumRows() {
    const StringSet chosen = m_vm.albumsToSkip();
    // A row is ticked exactly when its id is in albumsToSkip; chosen ids with no row are ignored.
    for (AlbumRow *row : std::as_const(m_albumRows))
        row->setProtected(chosen.contains(row->albumId()));
}

void RulesSection::writeSliderValue(int index) {
    m_vm.setSliderValue(index);
}

void RulesSection::writeVideosOnly(bool on) {
    // Videos only and Photos only exclude each other. Turning one on first turns the other off in
    // the model; turning one off touches only itself.
    if (on)
        m_vm.setPhotosOnly(false);
    m_vm.setVideosOnly(on);
    refresh();
}

void RulesSection::writePhotosOnly(bool on) {
    if (on)
        m_vm.setVideosOnly(false);
    m_vm.setPhotosOnly(on);
    refresh();
}

void RulesSection::writeProtectAllAlbums(bool on) {
    m_vm.setProtectAllAlbums(on);
    // Protecting all albums also closes the picker, so the chooser starts closed when it next
    // appears.
    if (on)
        m_vm.setShowAlbumPicker(false);
    refresh();
}

void RulesSection::toggleAlbumPicker() {
    // Albums are requested only when the picker opens; closing it only flips the flag.
    if (!m_vm.showAlbumPicker())
        m_vm.loadAlbums(); // lands in availableAlbums when the library answers
    m_vm.setShowAlbumPicker(!m_vm.showAlbumPicker());
}

void RulesSection::toggleAlbum(const QString &albumId) {
    StringSet chosen = m_vm.albumsToSkip();
    // remove returns false when the id was absent, so each click flips that album's membership.
    if (!chosen.remove(albumId))
        chosen.insert(albumId);
    // The whole set is written back in one call, and nothing is refreshed here; the summary and
    // ticks are updated in the albumsToSkipChanged handler.
    m_vm.setAlbumsToSkip(chosen);
}
