/*
 * A push button in the primary style that owns a small white spinner. setBusy records the state,
 * places the spinner and shows or hides it. Every resize places the spinner again, so it stays
 * just left of the centred label.
 */
#include "ui/LoadingButton.h"

#include "ui/ButtonStyles.h"
#include "ui/SpinnerView.h"

#include <QFontMetrics>

namespace {

constexpr int spinnerSize = 12;
constexpr int spinnerGap = 6;

} // namespace

LoadingButton::LoadingButton(QWidget *parent)
    : QPushButton(parent)
    , m_spinner(new SpinnerView(spinnerSize, this)) {
    PrimaryButtonStyle::apply(this);
    m_spinner->setObjectName(QStringLiteral("busySpinner"));
    m_spinner->setColour(Qt::white);
    // Clicks pass through the spinner to the button beneath it.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
}

void LoadingButton::setBusy(bool busy) {
    m_busy = busy;
    placeSpinner();
    m_spinner->setVisible(busy);
}

void LoadingButton::resizeEvent(QResizeEvent *event) {
    QPushButton::resizeEvent(event);
    placeSpinner();
}

// The label stays centred, as the style draws it; the spinner sits just before it.
void LoadingButton::placeSpinner() {
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // On a 200-wide button with an 80-wide label, the label starts at 60, so the spinner goes at
    // 60 − 6 − 12 = 42; on a narrow button it is clamped to 0.
    const int x = (width() - textWidth) / 2 - spinnerGap - spinnerSize;
    m_spinner->move(qMax(0, x), (height() - spinnerSize) / 2);
}
