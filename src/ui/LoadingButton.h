#pragma once

#include <QPushButton>

class SpinnerView;

// The primary button of a form that sends a request: while busy, a small spinner turns
// beside its label.
class LoadingButton : public QPushButton {
    Q_OBJECT
public:
    explicit LoadingButton(QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();

    SpinnerView *m_spinner;
    bool m_busy = false;
};
