#pragma once

#include <QWidget>

// One step of the first-launch tour: a numbered circle, an icon, a title and what the
// step does.
class OnboardingStep : public QWidget {
    Q_OBJECT
public:
    OnboardingStep(const QString &number, const QString &icon, const QString &title,
                   const QString &description, QWidget *parent = nullptr);

    QString number() const { return m_number; }
    QString icon() const { return m_icon; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }

private:
    QString m_number;
    QString m_icon;
    QString m_title;
    QString m_description;
};
