/*
 * Builds the upper-cased, letter-spaced panel heading label, and a helper that puts such a heading
 * and a notice on one row with a stretch between them.
 */
#include "ui/SectionLabel.h"

#include "ui/Theme.h"

#include <QHBoxLayout>

SectionLabel::SectionLabel(const QString &text, QWidget *parent)
    : QLabel(text.toUpper(), parent) {
    QFont f = Theme::font(10, QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(f);
    setContentsMargins(0, 0, 0, 2);
    Theme::setTextColour(this, Theme::tertiaryText());
}

QHBoxLayout *headingWithNotice(const QString &title, QWidget *notice) {
    auto *heading = new QHBoxLayout;
    heading->addWidget(new SectionLabel(title));
    heading->addStretch(1);
    heading->addWidget(notice);
    return heading;
}
