/*
 * Declares the shared rule options, turns their parsed values into a Rules value, resolves album
 * names into identifiers and pushes the rules onto the engine. Callers read first, then store the
 * result of albumIdentifiers in protectedAlbums, then call apply. Only options that were set are
 * written as optional values, so unset ones leave the engine's own defaults in place.
 */
#include "cli/RuleOptions.h"

#include "engine/OrvaneViewModel.h"

#include <QRegularExpression>

#include <algorithm>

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
         QStringLiteral("all|none|ID-or-title,…")},
        {QStringLiteral("photos-only"), QStringLiteral("Only photos are eligible.")},
        {QStringLiteral("videos-only"), QStringLiteral("Only videos are eligible.")},
        {QStringLiteral("local-only"), QStringLiteral("Skip originals that are only in iCloud.")},
    });
}

Result<Rules> read(const QCommandLineParser &parser) {
    Rules rules;
    // Checked before either value is parsed, so giving both options fails even when each value is
    // valid.
    if (parser.isSet(QStringLiteral("age")) && parser.isSet(QStringLiteral("cutoff")))
        return Error(QStringLiteral("--age and --cutoff cannot be combined"));
    if (parser.isSet(QStringLiteral("age"))) {
        bool ok = false;
        const int index = parser.value(QStringLiteral("age")).toInt(&ok);
        // toInt rejects text such as "3.5" or "abc"; accepted values run from 0 to lastAgeIndex
        // inclusive.
        if (!ok || index < 0 || index > lastAgeIndex)
            return Error(QStringLiteral("--age must be a whole number from 0 to %1").arg(lastAgeIndex));
        rules.ageIndex = index;
    }
    if (parser.isSet(QStringLiteral("cutoff"))) {
        // Strictly the date: Qt's ISO reading would take "2020-01-01T10:00" and trailing text.
        const QString value = parser.value(QStringLiteral("cutoff"));
        // Compiled once. The pattern only checks the shape; fromString still rejects impossible
        // dates, so "2021-02-30" becomes an invalid QDate and hits the error below.
        static const QRegularExpression dateForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        const QDate date = dateForm.match(value).hasMatch()
                               ? QDate::fromString(value, QStringLiteral("yyyy-MM-dd"))
                               : QDate();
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
        // The flag becomes false for "none" and for any list, so setting this option always gives
        // protectAllAlbums a value, which is what makes apply write the album settings.
        rules.protectAllAlbums = value == QLatin1String("all");
        if (value != QLatin1String("all") && value != QLatin1String("none")) {
            // SkipEmptyParts drops empty pieces and the trim check drops blank ones: "Trips,
            // ,Family " yields ["Trips", "Family"], while "," alone yields nothing and fails
            // below.
            for (const QString &name : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!name.trimmed().isEmpty())
                    rules.protectedAlbumNames.append(name.trimmed());
            }
            if (rules.protectedAlbumNames.isEmpty())
                return Error(
                    QStringLiteral("--protect-albums takes all, none or album identifiers or titles"));
        }
    }
    // These are plain bools, so an unset flag means false and apply always writes them.
    rules.photosOnly = parser.isSet(QStringLiteral("photos-only"));
    rules.videosOnly = parser.isSet(QStringLiteral("videos-only"));
    if (rules.photosOnly && rules.videosOnly)
        return Error(QStringLiteral("--photos-only and --videos-only cannot be combined"));
    rules.localOnly = parser.isSet(QStringLiteral("local-only"));
    return rules;
}

Result<QSet<QString>> albumIdentifiers(const QStringList &names, const QList<AlbumInfo> &albums) {
    QSet<QString> identifiers;
    for (const QString &name : names) {
        // An exact identifier match wins even when another album has that text as its title.
        const auto byId = std::find_if(albums.begin(), albums.end(),
                                       [&](const AlbumInfo &album) { return album.id == name; });
        if (byId != albums.end()) {
            identifiers.insert(name);
            continue;
        }
        QList<QString> titled;
        for (const AlbumInfo &album : albums) {
            if (album.title == name)
                titled.append(album.id);
        }
        if (titled.isEmpty())
            return Error(QStringLiteral("--protect-albums: no album has the identifier or title \"%1\" "
                                        "(\"orvane albums\" lists them)")
                             .arg(name));
        // Titles are compared exactly, case included. Two albums both titled "Trips" make that
        // name ambiguous, and the user must give an identifier instead.
        if (titled.size() > 1)
            return Error(QStringLiteral("--protect-albums: %1 albums are titled \"%2\"; name one by its "
                                        "identifier (\"orvane albums\" lists them)")
                             .arg(titled.size())
                             .arg(name));
        identifiers.insert(titled.constFirst());
    }
    return identifiers;
}

void apply(const Rules &rules, OrvaneViewModel &engine) {
    // The test is has_value, so an age index of 0 is still applied.
    if (rules.ageIndex)
        engine.setSliderValue(*rules.ageIndex);
    // The cutoff is midnight UTC at the start of the given date.
    if (rules.cutoff)
        engine.setCutoffOverride(QDateTime(*rules.cutoff, QTime(0, 0), Qt::UTC));
    if (rules.keepFavourites)
        engine.setSkipFavourites(*rules.keepFavourites);
    // Runs whenever --protect-albums was given. With "none" it clears the all-albums flag and sets
    // the empty identifier set; with a list it sets the resolved identifiers.
    if (rules.protectAllAlbums) {
        engine.setProtectAllAlbums(*rules.protectAllAlbums);
        engine.setAlbumsToSkip(rules.protectedAlbums);
    }
    engine.setPhotosOnly(rules.photosOnly);
    engine.setVideosOnly(rules.videosOnly);
    engine.setLocalOnly(rules.localOnly);
}

} // namespace RuleOptions
