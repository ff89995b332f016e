#pragma once

#include <QColor>
#include <QProgressBar>

// A bar 4 points high filled to a fraction in one colour; a progress bar with its value
// to screen readers.
class ThinProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ThinProgressBar(QColor colour, QWidget *parent = nullptr);

    // Clamped to 0…1.
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    double m_fraction = 0;
};
