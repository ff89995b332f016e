#pragma once

#include "ui/TintedBox.h"

class QLabel;

// A one-message notice of a form: an icon and the text, both in `colour`, on its tint.
class MessageBanner : public TintedBox {
    Q_OBJECT
public:
    MessageBanner(const QString &icon, const QColor &colour, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
};
