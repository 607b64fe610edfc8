#pragma once
// How long the GUI thread stops answering: a 5 ms repeating timer on it
// notes the largest gap between two of its firings while it runs. The
// benchmark's own work on the GUI thread (its checks of the window's
// state) is excused from the gap it falls in.
//
//     StallWatch stalls;
//     stalls.start();
//     ... the work, with the event loop running ...
//     stalls.stop();
//     stalls.longest();   // ms; 5 when the thread never stopped

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fired(); });
    }
    void start()
    {
        m_longest = 0;
        m_over100 = 0;
        m_excused = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop()
    {
        if (!m_timer.isActive())
            return;
        fired();
        m_timer.stop();
    }
    // ms of the benchmark's own work since the last firing.
    void excuse(double ms) { m_excused += ms; }
    // The largest gap between firings (ms) and how many gaps exceeded 100 ms.
    double longest() const { return m_longest; }
    int over100() const { return m_over100; }

private:
    void fired()
    {
        const double t = m_clock.nsecsElapsed() / 1e6;
        const double gap = t - m_last - m_excused;
        m_longest = std::max(m_longest, gap);
        m_over100 += gap > 100;
        m_last = t;
        m_excused = 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0, m_excused = 0, m_longest = 0;
    int m_over100 = 0;
};
