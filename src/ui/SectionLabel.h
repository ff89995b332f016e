#pragma once

#include <QLabel>

class QHBoxLayout;

// The heading of every panel: upper case, small, spaced, in the tertiary text colour.
class SectionLabel : public QLabel {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
};

// A panel's heading with a notice at its trailing edge, on one line: the notice appearing
// or going moves nothing below the heading.
QHBoxLayout *headingWithNotice(const QString &title, QWidget *notice);
