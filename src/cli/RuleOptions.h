#pragma once

#include "platform/Error.h"

#include <QCommandLineParser>

class OrvaneViewModel;

// The archive-rule options shared by scan, export and delete, and --library.
namespace RuleOptions {

void add(QCommandLineParser &parser);
// Sets the engine's rules from the parsed options; an Error names a bad value.
Status apply(const QCommandLineParser &parser, OrvaneViewModel &engine);

} // namespace RuleOptions
