#pragma once

#include <QLabel>

// The heading of every panel: upper case, small, spaced, in the tertiary text colour.
class SectionLabel : public QLabel {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
};
