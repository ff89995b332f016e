/*
 * Paints the app's three push-button looks as proxy styles. Each style's apply gives a button one
 * style object shared by every button of that kind, with the 14-point theme font and a pointing
 * cursor. Each drawControl sends CE_PushButton to the common drawButton with its own Look and
 * leaves every other element to the base style. Sizing is defined once on PrimaryButtonStyle, so
 * the red and secondary buttons, which derive from it, get the same size.
 */
#include "ui/ButtonStyles.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {

constexpr qreal cornerRadius = 6;
constexpr qreal pressedScale = 0.97;

enum class Look { Filled, OutlinedRed, OutlinedBlue };

// Only the filled look keeps deep blue for its fill; each outlined look's accent colours both its
// outline and its label.
QColor accentOf(Look look) {
    switch (look) {
    case Look::Filled:
        return Theme::deepBlue();
    case Look::OutlinedRed:
        return Theme::red();
    case Look::OutlinedBlue:
        return Theme::deepBlueText();
    }
    // Reached only by a value outside the three enumerators, which still gets the filled accent.
    return Theme::deepBlue();
}

void drawButton(Look look, const QStyleOptionButton &option, QPainter *painter) {
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool pressed = option.state & QStyle::State_Sunken;
    const QColor accent = accentOf(look);
    const QColor colour = enabled ? accent : Theme::grey();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the one-pixel outline and the focus ring stay inside the widget's
    // rectangle.
    QRectF box = QRectF(option.rect).adjusted(1, 1, -1, -1);
    // Scaling about the box's centre shrinks the button by 3% on every side while held down
    // instead of pulling it toward the top-left corner.
    if (pressed) {
        const QPointF centre = box.center();
        painter->translate(centre);
        painter->scale(pressedScale, pressedScale);
        painter->translate(-centre);
    }
    if (look == Look::Filled) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
    } else {
        painter->setPen(QPen(colour, 1));
        painter->setBrush(Qt::NoBrush);
    }
    painter->drawRoundedRect(box, cornerRadius, cornerRadius);
    // The focus ring is drawn half a pixel outside the button's own shape, with a radius one
    // larger, so it surrounds the fill or outline rather than covering it.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::withOpacity(Theme::lightBlue(), 0.9), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), cornerRadius + 1, cornerRadius + 1);
    }
    painter->setPen(look == Look::Filled ? QColor(Qt::white) : colour);
    painter->setFont(Theme::font(14));
    painter->drawText(box, Qt::AlignCenter | Qt::TextShowMnemonic, option.text);
    // Restores the pen, brush, font and transform so the pressed scaling does not leak into
    // whatever paints next.
    painter->restore();
}

} // namespace

namespace {

// One style object of each kind serves every button of that kind.
template <typename Style> void applyShared(QPushButton *button) {
    // A function-local static, so each Style type gets one instance, created on its first apply
    // and kept for the program's life.
    static Style *const style = new Style;
    button->setStyle(style);
    button->setFont(Theme::font(14));
    button->setCursor(Qt::PointingHandCursor);
}

} // namespace

void PrimaryButtonStyle::apply(QPushButton *button) {
    applyShared<PrimaryButtonStyle>(button);
}

void RedButtonStyle::apply(QPushButton *button) {
    applyShared<RedButtonStyle>(button);
}

void SecondaryButtonStyle::apply(QPushButton *button) {
    applyShared<SecondaryButtonStyle>(button);
}

void PrimaryButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const {
    if (element == CE_PushButton)
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            return drawButton(Look::Filled, *button, painter);
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize PrimaryButtonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                           const QWidget *widget) const {
    // When the option is not a button option, the width Qt passed in stands in for the text width.
    if (type != CT_PushButton)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    const QFontMetrics metrics(Theme::font(14));
    const int textWidth = button ? metrics.horizontalAdvance(button->text) : size.width();
    // 16 pixels of padding each side and 7 above and below: a label 60 pixels wide in a font 17
    // pixels high gives 92 by 31.
    return QSize(textWidth + 32, metrics.height() + 14);
}

void RedButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const {
    if (element == CE_PushButton)
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            return drawButton(Look::OutlinedRed, *button, painter);
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SecondaryButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const {
    if (element == CE_PushButton)
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
            return drawButton(Look::OutlinedBlue, *button, painter);
    QProxyStyle::drawControl(element, option, painter, widget);
}
