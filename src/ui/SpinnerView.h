#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// An open arc turning clockwise once every 0.8 s, for as long as it is visible.
class SpinnerView : public QWidget {
    Q_OBJECT
public:
    explicit SpinnerView(int size = 14, QWidget *parent = nullptr);

    void setColour(const QColor &colour);
    bool isSpinning() const { return m_turn.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_turn;
    QColor m_colour;
};
