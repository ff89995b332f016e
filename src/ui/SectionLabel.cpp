#include "ui/SectionLabel.h"

#include "ui/Theme.h"

SectionLabel::SectionLabel(const QString &text, QWidget *parent)
    : QLabel(text.toUpper(), parent) {
    QFont f = Theme::font(10, QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(f);
    setContentsMargins(0, 0, 0, 2);
    Theme::setTextColour(this, Theme::tertiaryText());
}
