#pragma once
// A timer with a Mode and a Period:
//   Mode 0 off, 1 single (fires once after Period ms, then reads 0),
//   2 multiple (fires every Period ms until set to 0).
// Setting Mode 1 or 2 starts or restarts it; setting Period on a stopped
// timer does not start it, on a running one it restarts the count.

#include <QObject>
#include <QTimer>

class ModeTimer : public QObject {
    Q_OBJECT
public:
    ModeTimer(const QString &name, int mode, int period, QObject *parent = nullptr);

    int mode() const { return m_mode; }
    void setMode(int mode);
    int period() const { return m_period; }
    void setPeriod(int ms);
    // Milliseconds until the next firing; -1 when off.
    int remaining() const { return m_mode == 0 ? -1 : m_timer.remainingTime(); }

signals:
    void action(ModeTimer *timer);

private:
    void fire();

    QTimer m_timer;
    int m_mode = 0;
    int m_period = 1000;
};
