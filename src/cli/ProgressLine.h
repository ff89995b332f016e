#pragma once

#include "cli/StatusLine.h"

#include <QObject>

#include <memory>

class OrvaneViewModel;

// Keeps a StatusLine showing how far the engine's scan, export or deletion is, from
// its progress properties, while its phase is Scanning or Running; and hands that line
// to the console, which wipes it around every line it prints.
class ProgressLine : public QObject {
    Q_OBJECT
public:
    ProgressLine(const OrvaneViewModel &engine, QIODevice &device, bool terminal, int width = 80);
    ~ProgressLine() override;

    // On standard error when that is a terminal; otherwise nothing (nullptr).
    static std::unique_ptr<ProgressLine> onTerminal(const OrvaneViewModel &engine);

    // What the line says about the engine now; empty outside a scan or run.
    static QString text(const OrvaneViewModel &engine);

private:
    void refresh();

    std::unique_ptr<QIODevice> m_ownDevice;
    const OrvaneViewModel &m_engine;
    StatusLine m_line;
};
