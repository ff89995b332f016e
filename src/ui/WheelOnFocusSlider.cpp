#include "ui/WheelOnFocusSlider.h"

#include <QWheelEvent>

WheelOnFocusSlider::WheelOnFocusSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent) {
    // A wheel turn over it must not take the focus either.
    setFocusPolicy(Qt::StrongFocus);
}

void WheelOnFocusSlider::wheelEvent(QWheelEvent *event) {
    if (!hasFocus()) {
        event->ignore(); // goes on to the scroll area around it
        return;
    }
    QSlider::wheelEvent(event);
}
