/*
 * Builds a one-pixel horizontal rule coloured through the palette's WindowText role, the primary
 * text colour at 12% opacity.
 */
#include "ui/Divider.h"

#include "ui/Theme.h"

#include <QFrame>

QFrame *makeDivider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, Theme::withOpacity(Theme::primaryText(), 0.12));
    line->setPalette(palette);
    return line;
}
