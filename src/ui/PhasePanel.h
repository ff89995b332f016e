#pragma once

#include "ui/TintedBox.h"

#include <QColor>
#include <QString>

#include <optional>

class ElidedLabel;
class QLabel;
class SpinnerView;
class SymbolLabel;
class ThinProgressBar;

// What a phase box shows; a missing `progress` turns the bar into a spinner.
struct PhasePanelContent {
    QString icon;
    QColor iconColor;
    QString title;
    QString currentFile;
    std::optional<QString> xOfY;
    QString speedLabel;
    QString etaLabel;
    std::optional<double> progress;
    QColor accentColor;
};

// The box of one busy phase of an export (copying to the drive, uploading).
class PhasePanel : public TintedBox {
    Q_OBJECT
public:
    explicit PhasePanel(QWidget *parent = nullptr);

    void setContent(const PhasePanelContent &content);

    QString title() const;
    QString xOfY() const;
    QString currentFile() const;
    bool showsSpinner() const;
    double progress() const;

private:
    SymbolLabel *m_icon;
    QLabel *m_title;
    QLabel *m_xOfY;
    ElidedLabel *m_currentFile;
    QLabel *m_speed;
    QLabel *m_eta;
    ThinProgressBar *m_bar;
    SpinnerView *m_spinner;
};
