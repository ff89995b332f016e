#pragma once

#include <QObject>

#include <functional>

// Turns Ctrl-C (SIGINT) and SIGTERM into a call on the event loop, so a headless run
// stops the way the stop button does. One at a time per process.
class InterruptHandler : public QObject {
    Q_OBJECT
public:
    explicit InterruptHandler(std::function<void()> onInterrupt);
    ~InterruptHandler() override;

private:
    std::function<void()> m_onInterrupt;
};
