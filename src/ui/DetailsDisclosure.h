#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The technical side of a message, one click away: a small "Details" button that shows or
// hides the text below it (selectable, to copy into a report). Hidden while there is none.
class DetailsDisclosure : public QWidget {
    Q_OBJECT
public:
    explicit DetailsDisclosure(QWidget *parent = nullptr);

    void setDetail(const QString &detail);
    QString detail() const;
    bool isOpen() const;

private:
    void toggle();

    QToolButton *m_button;
    QLabel *m_text;
};
