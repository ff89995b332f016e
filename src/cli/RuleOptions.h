#pragma once

#include "platform/Error.h"

#include <QCommandLineParser>
#include <QDate>
#include <QSet>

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
    QSet<QString> protectedAlbums;
    bool photosOnly = false;
    bool videosOnly = false;
    bool localOnly = false;
};

void add(QCommandLineParser &parser);
// Reads the parsed options; an Error names a bad value.
Result<Rules> read(const QCommandLineParser &parser);
void apply(const Rules &rules, OrvaneViewModel &engine);

} // namespace RuleOptions
