#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>

// A symbol drawn as a label of a fixed point size; sharp at any pixel ratio.
class SymbolLabel : public QLabel {
    Q_OBJECT
public:
    SymbolLabel(const QString &symbol, const QColor &colour, int size, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol, const QColor &colour);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QIcon m_icon;
};
