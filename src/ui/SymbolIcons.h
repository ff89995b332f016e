#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Icons by the symbol names the screens use ("clock", "externaldrive.fill"), drawn
// from the bundled SVG set in one colour at any size and pixel ratio.
QIcon symbolIcon(const QString &symbol, const QColor &colour);

// The bundled file a symbol name maps to (":/icons/regular/clock.svg"); empty for an
// unknown name.
QString symbolFile(const QString &symbol);

// Orvane's own icon, for the window and the launcher.
QIcon applicationIcon();
