#pragma once

#include <QSlider>

// A slider that leaves the mouse wheel to the page unless it has the keyboard focus:
// scrolling past it must not change a rule.
class WheelOnFocusSlider : public QSlider {
    Q_OBJECT
public:
    explicit WheelOnFocusSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
