#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest time the main thread's event loop went without a turn while it runs: a fine timer on the main thread
// notes when each of its timeouts arrives; a gap longer than the interval is a stall of that length.
class MainThreadStall
{
public:
    MainThreadStall()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_sinceTurn.nsecsElapsed());
            m_sinceTurn.start();
        });
    }

    void start()
    {
        m_longestNs = 0;
        m_sinceTurn.start();
        m_timer.start();
    }

    // Stops watching; the longest gap between two turns seen, in milliseconds.
    double stop()
    {
        m_timer.stop();
        return std::max(m_longestNs, m_sinceTurn.nsecsElapsed()) / 1e6;
    }

private:
    static constexpr int intervalMs = 2;

    QTimer m_timer;
    QElapsedTimer m_sinceTurn;
    qint64 m_longestNs = 0;
};
