#pragma once

#include <QSettings>

// The per-user defaults store: one QSettings file for the application, keys "ov.…".
class Preferences : public QSettings {
public:
    Preferences();
};
