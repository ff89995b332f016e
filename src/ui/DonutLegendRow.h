#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// One legend line of the ring chart: a colour dot, a label and a count.
class DonutLegendRow : public QWidget {
    Q_OBJECT
public:
    DonutLegendRow(const QColor &colour, const QString &label, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    void setLabel(const QString &label);
    void setCount(qint64 count);
    QString label() const;
    QString count() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    QColor m_colour;
    QLabel *m_label;
    QLabel *m_count;
};
