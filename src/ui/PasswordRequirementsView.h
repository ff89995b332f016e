#pragma once

#include <QWidget>

class RequirementRow;

// The checklist beside a new password: every rule judged on its own, so the user sees
// each one that still fails.
class PasswordRequirementsView : public QWidget {
    Q_OBJECT
public:
    explicit PasswordRequirementsView(QWidget *parent = nullptr);

    void setPassword(const QString &password);
    QString password() const { return m_password; }

private:
    QString m_password;
    RequirementRow *m_length;
    RequirementRow *m_uppercase;
    RequirementRow *m_lowercase;
    RequirementRow *m_number;
    RequirementRow *m_symbol;
};
