/*
 * Builds the card for one archive run: a top line with the run's date and estimated size, the
 * destination beside a drive symbol, a row of small tags for the rules that applied, and a row of
 * figures. tagsFor turns the run's flags into tag texts, and the constructor turns each text into
 * a tinted pill through tagLabel. The tags therefore appear in the card in exactly the order
 * tagsFor appends them.
 */
#include "ui/HistoryRunRow.h"

#include "ui/DateTimeText.h"
#include "ui/IconTextLabel.h"
#include "ui/RunStat.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The pill's fill is the primary text colour at 7% opacity, written into the style sheet as rgba
// with the alpha as an integer from 0 to 255, so the fill follows the theme's text colour.
QLabel *tagLabel(const QString &text) {
    auto *tag = new QLabel(text);
    tag->setObjectName(QStringLiteral("tag"));
    tag->setFont(Theme::font(10, QFont::Medium));
    const QColor ground = Theme::withOpacity(Theme::primaryText(), 0.07);
    tag->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, %4); border-radius: 4px; "
                                      "padding: 1px 6px; }")
                           .arg(ground.red())
                           .arg(ground.green())
                           .arg(ground.blue())
                           .arg(ground.alpha()));
    Theme::setTextColour(tag, Theme::secondaryText());
    return tag;
}

} // namespace

// Each check appends at most one tag, so a run with no rules set yields an empty list and its tag
// row holds only the stretch.
QStringList HistoryRunRow::tagsFor(const ArchiveRun &run) {
    QStringList tags;
    if (!run.ageLabel.isEmpty())
        tags << QStringLiteral("Older than ") + run.ageLabel;
    if (run.videosOnly)
        tags << QStringLiteral("Videos only");
    if (run.photosOnly)
        tags << QStringLiteral("Photos only");
    if (run.localOnly)
        tags << QStringLiteral("Local only");
    if (run.skipFavourites)
        tags << QStringLiteral("Skip favourites");
    if (run.protectAllAlbums)
        tags << QStringLiteral("Protect albums");
    // A run that ended before its end: what it archived is counted, not all it was asked to.
    if (run.stopped)
        tags << QStringLiteral("Stopped");
    return tags;
}

HistoryRunRow::HistoryRunRow(const ArchiveRun &run, QWidget *parent)
    : TintedBox(Theme::withOpacity(Theme::primaryText(), 0.04),
                Theme::withOpacity(Theme::primaryText(), 0.08), parent) {
    auto *date = new QLabel(mediumDateTimeText(run.date));
    date->setObjectName(QStringLiteral("runDate"));
    date->setFont(Theme::font(13, QFont::DemiBold));
    // The size always shows one decimal: 0 gives "0.0 GB" and 12.345 gives "12.3 GB".
    auto *size = new QLabel(QString::asprintf("%.1f GB", run.estimatedGB));
    size->setObjectName(QStringLiteral("runSize"));
    size->setFont(Theme::font(12, QFont::Medium));
    Theme::setTextColour(size, Theme::secondaryText());
    auto *top = new QHBoxLayout;
    // The date takes the stretch, which pushes the size to the right edge.
    top->addWidget(date, 1);
    top->addWidget(size);

    auto *destination = new IconTextLabel(QStringLiteral("externaldrive"), Theme::secondaryText(), 12);
    destination->setObjectName(QStringLiteral("runDestination"));
    destination->setText(run.destination);

    auto *tags = new QHBoxLayout;
    tags->setSpacing(6);
    for (const QString &tag : tagsFor(run))
        tags->addWidget(tagLabel(tag));
    tags->addStretch();

    auto *stats = new QHBoxLayout;
    stats->setSpacing(4);
    // The copied and already-present counts always show, even at zero; deletions and errors appear
    // only when there is at least one.
    stats->addWidget(new RunStat(run.exported, QStringLiteral("Newly copied"), Theme::green()));
    stats->addWidget(new RunStat(run.alreadyOnSSD, QStringLiteral("Already on SSD"), Theme::secondaryText()));
    if (run.deleted >= 1)
        stats->addWidget(
            new RunStat(run.deleted, QStringLiteral("Deleted from iCloud"), Theme::deepBlueText()));
    if (run.errors >= 1)
        stats->addWidget(new RunStat(run.errors, QStringLiteral("Errors"), Theme::red()));
    stats->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 8);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(destination, 0, Qt::AlignLeft);
    layout->addLayout(tags);
    layout->addLayout(stats);
    // Screen readers hear the date and the destination joined by a comma; the tags and figures are
    // left out of the name.
    setAccessibleName(date->text() + QStringLiteral(", ") + run.destination);
}
