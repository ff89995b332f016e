#pragma once

#include <QWidget>

class QLabel;
class SymbolLabel;

// One password rule: a green filled check circle when met, a dimmed empty circle when not.
class RequirementRow : public QWidget {
    Q_OBJECT
public:
    explicit RequirementRow(const QString &label, QWidget *parent = nullptr);

    void setMet(bool met);
    bool met() const { return m_met; }
    QString label() const;

private:
    SymbolLabel *m_icon;
    QLabel *m_label;
    bool m_met = false;
};
