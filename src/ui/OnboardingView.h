#pragma once

#include <QDialog>

// The first-launch sheet: what the application does in three steps and one tip. However
// it is closed ("Get Started", Return, Escape), it reports `dismissed` once.
class OnboardingView : public QDialog {
    Q_OBJECT
public:
    explicit OnboardingView(QWidget *parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void dismissed();

private:
    // The main window the sheet belongs to.
    QWidget *owner() const;
    void centreOn(const QWidget *owner);
};
