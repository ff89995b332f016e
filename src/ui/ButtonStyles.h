#pragma once

#include <QProxyStyle>

class QPushButton;

// The filled deep-blue button of the main action: a white label on a rounded fill,
// grey when disabled, drawn slightly smaller while pressed.
class PrimaryButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Gives `button` this look (one style object serves every button).
    static void apply(QPushButton *button);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};

// The outlined red button of a destructive action: red label and outline on a clear
// ground, grey when disabled.
class RedButtonStyle : public PrimaryButtonStyle {
    Q_OBJECT
public:
    static void apply(QPushButton *button);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

// The outlined blue button of an ordinary action beside the main one, shaped like it.
class SecondaryButtonStyle : public PrimaryButtonStyle {
    Q_OBJECT
public:
    static void apply(QPushButton *button);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
