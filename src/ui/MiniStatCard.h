#pragma once

#include "ui/TintedBox.h"

class QLabel;

// A small card: a preformatted value, large in its colour, above a label.
class MiniStatCard : public TintedBox {
    Q_OBJECT
public:
    MiniStatCard(const QString &value, const QString &label, const QColor &colour, QWidget *parent = nullptr);

    void setValue(const QString &value, const QColor &colour);
    void setLabel(const QString &label);
    QString value() const;
    QString label() const;

private:
    QLabel *m_value;
    QLabel *m_label;
};
