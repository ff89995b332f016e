#pragma once

#include "engine/EngineTypes.h"
#include "platform/Error.h"

#include <QCommandLineParser>
#include <QDate>
#include <QSet>
#include <QStringList>

#include <optional>

class OrvaneViewModel;

// The archive-rule options shared by scan, export and delete, and --library.
namespace RuleOptions {

// The rules the options ask for; unset options leave the engine's start values.
struct Rules {
    std::optional<int> ageIndex;
    std::optional<QDate> cutoff;
    std::optional<bool> keepFavourites;
    std::optional<bool> protectAllAlbums;
    // As given: album identifiers or titles.
    QStringList protectedAlbumNames;
    // The identifiers they stand for, once resolved against the library's albums.
    QSet<QString> protectedAlbums;
    bool photosOnly = false;
    bool videosOnly = false;
    bool localOnly = false;
};

void add(QCommandLineParser &parser);
// Reads the parsed options; an Error names a bad value.
Result<Rules> read(const QCommandLineParser &parser);
// Turns each name into an album identifier: an identifier as it is, or a title exactly
// one album has. An Error names the first that is neither.
Result<QSet<QString>> albumIdentifiers(const QStringList &names, const QList<AlbumInfo> &albums);
void apply(const Rules &rules, OrvaneViewModel &engine);

} // namespace RuleOptions
