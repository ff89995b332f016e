#pragma once

#include <QColor>
#include <QIcon>
#include <QVariantAnimation>
#include <QWidget>

// A symbol that turns to an angle with an ease-in-out animation (a disclosure chevron).
class RotatingSymbol : public QWidget {
    Q_OBJECT
public:
    RotatingSymbol(const QString &symbol, const QColor &colour, int size, QWidget *parent = nullptr);

    // Turns to `degrees` (clockwise), animated.
    void turnTo(double degrees);
    // The angle it is turning to.
    double targetAngle() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
    QVariantAnimation m_turn;
    double m_angle = 0;
    double m_target = 0;
};
