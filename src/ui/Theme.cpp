/*
 * Colour and font helpers. The two theme blues are parsed once into statics. The text colours and
 * the dark-palette check read the application palette on every call.
 */
#include "ui/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace Theme {

QColor colorFromHex(QStringView hex) {
    // Keeping only letters and digits makes "#1B6FA8" and "1B6FA8" parse alike.
    QString digits;
    for (const QChar c : hex)
        if (c.isLetterOrNumber())
            digits.append(c);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    // A string that does not parse as hex gives black.
    const uint rgb = ok ? value : 0;
    return QColor::fromRgbF(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                            (rgb & 0xFF) / 255.0f, 1.0f);
}

const QColor &deepBlue() {
    static const QColor colour = colorFromHex(u"#1B6FA8");
    return colour;
}

const QColor &lightBlue() {
    static const QColor colour = colorFromHex(u"#3AABDC");
    return colour;
}

QColor systemBlue() {
    return QColor(0, 122, 255);
}
QColor green() {
    return QColor(52, 199, 89);
}
QColor orange() {
    return QColor(255, 149, 0);
}
QColor red() {
    return QColor(255, 59, 48);
}
QColor purple() {
    return QColor(175, 82, 222);
}
QColor grey() {
    return QColor(142, 142, 147);
}

QColor withOpacity(QColor colour, double opacity) {
    // Multiplies the existing alpha: 0.62 of an opaque colour gives 0.62, and of a
    // half-transparent one gives 0.31.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor primaryText() {
    return QApplication::palette().color(QPalette::WindowText);
}

QColor secondaryText() {
    return withOpacity(primaryText(), 0.62);
}

QColor tertiaryText() {
    return withOpacity(primaryText(), 0.45);
}

bool isDarkPalette() {
    // Text lighter than mid-grey means the palette puts light text on a dark ground.
    return primaryText().lightness() > 128;
}

QColor deepBlueText() {
    return isDarkPalette() ? lightBlue() : deepBlue();
}

void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QFont font(double points, QFont::Weight weight) {
    // Sizes are given in the window's points, which are logical pixels.
    QFont f = QApplication::font();
    // Points are rounded to whole pixels, so 10.5 becomes 11.
    f.setPixelSize(qRound(points));
    f.setWeight(weight);
    return f;
}

} // namespace Theme
