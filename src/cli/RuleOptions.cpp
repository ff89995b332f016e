#include "cli/RuleOptions.h"

#include "engine/OrvaneViewModel.h"

namespace RuleOptions {

void add(QCommandLineParser &parser) {
    parser.addOptions({
        {QStringLiteral("library"), QStringLiteral("Photos library to read."), QStringLiteral("PATH")},
        {QStringLiteral("age"), QStringLiteral("Age cutoff as an index 0…39 (0 = 6 months, 39 = 20 years)."),
         QStringLiteral("INDEX")},
        {QStringLiteral("cutoff"), QStringLiteral("Age cutoff as a date (00:00 UTC)."), QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("keep-favourites"), QStringLiteral("Protect favourites."), QStringLiteral("yes|no")},
        {QStringLiteral("protect-albums"), QStringLiteral("Albums whose members are kept."),
         QStringLiteral("all|none|ID,ID…")},
        {QStringLiteral("photos-only"), QStringLiteral("Only photos are eligible.")},
        {QStringLiteral("videos-only"), QStringLiteral("Only videos are eligible.")},
        {QStringLiteral("local-only"), QStringLiteral("Skip originals that are only in iCloud.")},
    });
}

Status apply(const QCommandLineParser &parser, OrvaneViewModel &engine) {
    if (parser.isSet(QStringLiteral("age")) && parser.isSet(QStringLiteral("cutoff")))
        return Error(QStringLiteral("--age and --cutoff cannot be combined"));
    if (parser.isSet(QStringLiteral("age"))) {
        bool ok = false;
        const int index = parser.value(QStringLiteral("age")).toInt(&ok);
        if (!ok || index < 0 || index >= engine.ageSteps().size())
            return Error(QStringLiteral("--age must be a whole number from 0 to %1").arg(engine.ageSteps().size() - 1));
        engine.setSliderValue(index);
    }
    if (parser.isSet(QStringLiteral("cutoff"))) {
        const QDate date = QDate::fromString(parser.value(QStringLiteral("cutoff")), Qt::ISODate);
        if (!date.isValid())
            return Error(QStringLiteral("--cutoff must be a date written YYYY-MM-DD"));
        engine.setCutoffOverride(QDateTime(date, QTime(0, 0), Qt::UTC));
    }
    if (parser.isSet(QStringLiteral("keep-favourites"))) {
        const QString value = parser.value(QStringLiteral("keep-favourites"));
        if (value != QLatin1String("yes") && value != QLatin1String("no"))
            return Error(QStringLiteral("--keep-favourites takes yes or no"));
        engine.setSkipFavourites(value == QLatin1String("yes"));
    }
    if (parser.isSet(QStringLiteral("protect-albums"))) {
        const QString value = parser.value(QStringLiteral("protect-albums"));
        if (value == QLatin1String("all")) {
            engine.setProtectAllAlbums(true);
        } else {
            engine.setProtectAllAlbums(false);
            QSet<QString> ids;
            if (value != QLatin1String("none")) {
                for (const QString &id : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    ids.insert(id.trimmed());
                if (ids.isEmpty())
                    return Error(QStringLiteral("--protect-albums takes all, none or album identifiers"));
            }
            engine.setAlbumsToSkip(ids);
        }
    }
    const bool photosOnly = parser.isSet(QStringLiteral("photos-only"));
    const bool videosOnly = parser.isSet(QStringLiteral("videos-only"));
    if (photosOnly && videosOnly)
        return Error(QStringLiteral("--photos-only and --videos-only cannot be combined"));
    engine.setPhotosOnly(photosOnly);
    engine.setVideosOnly(videosOnly);
    engine.setLocalOnly(parser.isSet(QStringLiteral("local-only")));
    return {};
}

} // namespace RuleOptions
