#pragma once

#include <QColor>
#include <QFont>
#include <QStringView>

class QWidget;

// The window's colours and fonts. The two theme colours are parsed once; the rest are
// the system colours the screens name, fixed so they read the same on light and dark
// palettes. Text colours follow the palette.
namespace Theme {

// Drops every character that is not a letter or digit and reads the rest as 0xRRGGBB.
QColor colorFromHex(QStringView hex);

const QColor &deepBlue();
const QColor &lightBlue();

QColor systemBlue();
QColor green();
QColor orange();
QColor red();
QColor purple();
QColor grey();

QColor withOpacity(QColor colour, double opacity);

// Text colours of the application palette, read when a widget is built, so a dark
// palette set before the window is built gives light text.
QColor primaryText();
QColor secondaryText();
QColor tertiaryText();

// Whether the application palette is a dark one (light text on a dark ground).
bool isDarkPalette();
// Deep blue for text and marks, or light blue on a dark palette, where deep blue text
// cannot be read.
QColor deepBlueText();

// Gives `widget` a text colour (its WindowText and Text roles).
void setTextColour(QWidget *widget, const QColor &colour);

// A font of the application's family at `points` logical pixels (the unit of every
// size in the window).
QFont font(double points, QFont::Weight weight = QFont::Normal);

} // namespace Theme
