#pragma once

#include <QAbstractButton>

#include <functional>

// A settings line: an icon, a label and a value in the secondary colour. With an action
// the whole line is a button that runs it and shows a trailing chevron.
class SettingsRow : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    SettingsRow(const QString &icon, const QString &label, const QString &value, Action action = {},
                QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    bool hasAction() const { return bool(m_action); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_value;
    Action m_action;
};
