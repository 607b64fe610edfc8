#include "kits/windowthread.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <mutex>

WindowThread::WindowThread(QObject *parent)
    : QObject(parent)
{
}

WindowThread::~WindowThread() = default;

namespace {
// The hand-over between the starting thread and the worker. The mutex
// orders the two sides for the reader (and for ThreadSanitizer, which
// does not see the thread pool's own locks).
struct WorkSlot {
    std::mutex mutex;
    WindowThread::Work work;
    WindowThread::Delivery delivery;
};
}  // namespace

void WindowThread::start(Work work)
{
    const quint64 generation = ++m_generation;
    auto slot = std::make_shared<WorkSlot>();
    {
        std::lock_guard lock(slot->mutex);
        slot->work = std::move(work);
    }
    ++m_pending;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, slot, generation] {
        watcher->deleteLater();
        --m_pending;
        Delivery delivery;
        {
            std::lock_guard lock(slot->mutex);
            delivery = std::move(slot->delivery);
        }
        if (generation == m_generation && delivery)
            delivery();
    });
    watcher->setFuture(QtConcurrent::run([slot] {
        Work w;
        {
            std::lock_guard lock(slot->mutex);
            w = std::move(slot->work);
        }
        Delivery d = w ? w() : Delivery();
        w = nullptr;
        std::lock_guard lock(slot->mutex);
        slot->delivery = std::move(d);
    }));
}
