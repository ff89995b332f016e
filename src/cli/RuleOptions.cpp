#include "cli/RuleOptions.h"

#include "engine/OrvaneViewModel.h"

namespace RuleOptions {

namespace {
// The age slider's last position (20 years).
constexpr int lastAgeIndex = 39;
} // namespace

void add(QCommandLineParser &parser) {
    parser.addOptions({
        {QStringLiteral("library"), QStringLiteral("Photos library to read."), QStringLiteral("PATH")},
        {QStringLiteral("age"), QStringLiteral("Age cutoff as an index 0…39 (0 = 6 months, 39 = 20 years)."),
         QStringLiteral("INDEX")},
        {QStringLiteral("cutoff"), QStringLiteral("Age cutoff as a date (00:00 UTC)."),
         QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("keep-favourites"), QStringLiteral("Protect favourites."), QStringLiteral("yes|no")},
        {QStringLiteral("protect-albums"), QStringLiteral("Albums whose members are kept."),
         QStringLiteral("all|none|ID,ID…")},
        {QStringLiteral("photos-only"), QStringLiteral("Only photos are eligible.")},
        {QStringLiteral("videos-only"), QStringLiteral("Only videos are eligible.")},
        {QStringLiteral("local-only"), QStringLiteral("Skip originals that are only in iCloud.")},
    });
}

Result<Rules> read(const QCommandLineParser &parser) {
    Rules rules;
    if (parser.isSet(QStringLiteral("age")) && parser.isSet(QStringLiteral("cutoff")))
        return Error(QStringLiteral("--age and --cutoff cannot be combined"));
    if (parser.isSet(QStringLiteral("age"))) {
        bool ok = false;
        const int index = parser.value(QStringLiteral("age")).toInt(&ok);
        if (!ok || index < 0 || index > lastAgeIndex)
            return Error(QStringLiteral("--age must be a whole number from 0 to %1").arg(lastAgeIndex));
        rules.ageIndex = index;
    }
    if (parser.isSet(QStringLiteral("cutoff"))) {
        const QDate date = QDate::fromString(parser.value(QStringLiteral("cutoff")), Qt::ISODate);
        if (!date.isValid())
            return Error(QStringLiteral("--cutoff must be a date written YYYY-MM-DD"));
        rules.cutoff = date;
    }
    if (parser.isSet(QStringLiteral("keep-favourites"))) {
        const QString value = parser.value(QStringLiteral("keep-favourites"));
        if (value != QLatin1String("yes") && value != QLatin1String("no"))
            return Error(QStringLiteral("--keep-favourites takes yes or no"));
        rules.keepFavourites = value == QLatin1String("yes");
    }
    if (parser.isSet(QStringLiteral("protect-albums"))) {
        const QString value = parser.value(QStringLiteral("protect-albums"));
        rules.protectAllAlbums = value == QLatin1String("all");
        if (value != QLatin1String("all") && value != QLatin1String("none")) {
            for (const QString &id : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                rules.protectedAlbums.insert(id.trimmed());
            if (rules.protectedAlbums.isEmpty())
                return Error(QStringLiteral("--protect-albums takes all, none or album identifiers"));
        }
    }
    rules.photosOnly = parser.isSet(QStringLiteral("photos-only"));
    rules.videosOnly = parser.isSet(QStringLiteral("videos-only"));
    if (rules.photosOnly && rules.videosOnly)
        return Error(QStringLiteral("--photos-only and --videos-only cannot be combined"));
    rules.localOnly = parser.isSet(QStringLiteral("local-only"));
    return rules;
}

void apply(const Rules &rules, OrvaneViewModel &engine) {
    if (rules.ageIndex)
        engine.setSliderValue(*rules.ageIndex);
    if (rules.cutoff)
        engine.setCutoffOverride(QDateTime(*rules.cutoff, QTime(0, 0), Qt::UTC));
    if (rules.keepFavourites)
        engine.setSkipFavourites(*rules.keepFavourites);
    if (rules.protectAllAlbums) {
        engine.setProtectAllAlbums(*rules.protectAllAlbums);
        engine.setAlbumsToSkip(rules.protectedAlbums);
    }
    engine.setPhotosOnly(rules.photosOnly);
    engine.setVideosOnly(rules.videosOnly);
    engine.setLocalOnly(rules.localOnly);
}

} // namespace RuleOptions
