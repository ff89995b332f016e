#pragma once

#include <QWidget>

class QLabel;
class ToggleSwitch;

// One archive rule: its name over a line saying what it does, and a switch at the
// trailing edge. It keeps no rule of its own: the panel sets it from the engine and
// hears of the user's flips through `switched`.
class RuleToggle : public QWidget {
    Q_OBJECT
public:
    RuleToggle(const QString &label, const QString &subtitle, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    QString label() const;
    QString subtitle() const;
    // Shows `on` without announcing it as the user's choice.
    void setOn(bool on);
    bool isOn() const;
    ToggleSwitch *toggleSwitch() const { return m_switch; }

Q_SIGNALS:
    void switched(bool on);

private:
    QLabel *m_label;
    QLabel *m_subtitle;
    ToggleSwitch *m_switch;
};
