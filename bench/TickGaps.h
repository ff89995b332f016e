#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures how long the event loop stalled: a precise 10 ms timer runs for the life of
// this object and keeps the longest gap between two of its ticks.
class TickGaps {
public:
    TickGaps() {
        m_sinceTick.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceTick.restart());
            ++m_ticks;
        });
        m_timer.start();
    }

    qint64 longestGapMs() const { return m_longestMs; }
    qint64 ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestMs = 0;
    qint64 m_ticks = 0;
};
