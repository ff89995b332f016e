#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class SymbolLabel;

// A small symbol before a short text, both in one colour: counts and badges.
class IconTextLabel : public QWidget {
    Q_OBJECT
public:
    IconTextLabel(const QString &symbol, const QColor &colour, double points, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

private:
    SymbolLabel *m_icon;
    QLabel *m_text;
};
