/*
 * Wraps a precise QTimer: setMode starts, restarts or stops it by mode, and fire reports each
 * timeout.
 */
#include "kits/modetimer.h"

ModeTimer::ModeTimer(const QString &name, int mode, int period, QObject *parent)
    : QObject(parent)
{
    setObjectName(name);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ModeTimer::fire);
    m_period = period;
    setMode(mode);
}

void ModeTimer::setMode(int mode)
{
    m_mode = (mode == 1 || mode == 2) ? mode : 0;
    if (m_mode == 0) {
        m_timer.stop();
        return;
    }
    m_timer.setSingleShot(m_mode == 1);
    m_timer.start(m_period);
}

void ModeTimer::setPeriod(int ms)
{
    m_period = ms < 0 ? 0 : ms;
    if (m_timer.isActive())
        m_timer.start(m_period);
}

void ModeTimer::fire()
{
    // Cleared before emitting, so a handler sees 0 and its own setMode(1) is not undone.
    if (m_mode == 1)
        m_mode = 0;
    emit action(this);
}
