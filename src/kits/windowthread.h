#pragma once
// A worker thread that hands its results back to the GUI thread.

#include <QObject>

#include <functional>

// The window's background thread ("Thread"): start() runs a work on a
// worker thread. The work receives copies and touches nothing else; what
// it returns (a delivery) runs later on this object's thread.
// A later start() supersedes an earlier one: the delivery of a superseded
// work is dropped, so the latest start wins.
class WindowThread : public QObject {
    Q_OBJECT
public:
    // What a work hands back to the owner's thread.
    using Delivery = std::function<void()>;
    using Work = std::function<Delivery()>;

    explicit WindowThread(QObject *parent = nullptr);
    ~WindowThread() override;
    int priority() const { return m_priority; }
    void setPriority(int p) { m_priority = p; }
    int stackSize() const { return m_stackSize; }
    void setStackSize(int s) { m_stackSize = s; }

    // Runs work on a worker; its delivery runs on this object's thread
    // unless a later start() came first.
    void start(Work work);
    // The number of starts so far; a delivery belongs to the start whose
    // number was current when it began.
    quint64 generation() const { return m_generation; }
    // Works started and neither delivered nor dropped yet.
    int pending() const { return m_pending; }

private:
    int m_priority = 5;
    int m_stackSize = 0;
    quint64 m_generation = 0;
    int m_pending = 0;
};
