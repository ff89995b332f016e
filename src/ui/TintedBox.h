#pragma once

#include <QColor>
#include <QFrame>

// A box with a tinted fill, an optional thin outline and rounded corners: the ground
// of banners, phase panels and cards.
class TintedBox : public QFrame {
    Q_OBJECT
public:
    explicit TintedBox(QColor fill, QColor outline = Qt::transparent, QWidget *parent = nullptr);

    void setColours(QColor fill, QColor outline = Qt::transparent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_outline;
};
