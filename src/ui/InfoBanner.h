#pragma once

#include "ui/TintedBox.h"

class QLabel;
class QHBoxLayout;
class SymbolLabel;

// A notice: an icon in `colour`, a semibold title above a message in the secondary
// text colour, on a tint of `colour`. A button may sit at its trailing edge.
class InfoBanner : public TintedBox {
    Q_OBJECT
public:
    InfoBanner(const QString &icon, const QColor &colour, const QString &title, const QString &message,
               QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setMessage(const QString &message);
    QString title() const;
    QString message() const;
    // Puts `widget` at the trailing edge; the banner takes it over.
    void addTrailingWidget(QWidget *widget);

private:
    SymbolLabel *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    QHBoxLayout *m_row;
};
