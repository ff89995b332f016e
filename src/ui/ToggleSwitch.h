#pragma once

#include <QAbstractButton>

// An on/off switch drawn as a rounded track with a sliding knob. It carries no text of
// its own: its accessible name says what it switches. Space toggles it like any button.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
