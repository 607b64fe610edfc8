#pragma once
// Locks and hand-overs between threads that a reader, and ThreadSanitizer,
// can check.
//
// OwnedMutex knows the thread that holds it: an unlock by any other thread
// (one unlock too many) stops the program at once, where a plain mutex
// would be released under its holder's feet (Qt's QMutexLocker::unlock does
// not look in a release build). It is std::mutex underneath, which
// ThreadSanitizer sees; used through QMutexLocker in a block.
//
//     OwnedMutex m_lock;
//     { QMutexLocker lock(&m_lock); m_state = next; }
//
// The hand-overs ThreadSanitizer cannot see, because they pass through Qt,
// which is not built for it (a thread pool's start and end, a queued
// signal): the side that hands over marks the object it hands over with
// handingOver() once it is whole, and the side that takes it marks it with
// takenOver() before it reads any of it. Outside a ThreadSanitizer build
// both are nothing. A pool's job goes by startMarked() and is waited for
// by waitForDone(), which mark the job and its end. A queued call goes by
// a signal connected on the receiving thread (Qt makes and reads the
// call's event in its own code), its data under a lock both sides take.
//
//     threadmarks::startMarked(pool, [this] { work(); });
//     threadmarks::waitForDone(pool);

#include <QRunnable>
#include <QThreadPool>
#include <QtGlobal>

#include <functional>

#include <atomic>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define VAXO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VAXO_THREAD_SANITIZER 1
#endif
#endif

#ifdef VAXO_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
#endif

namespace threadmarks {

inline void handingOver(const void *what)
{
#ifdef VAXO_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(what));
#else
    Q_UNUSED(what);
#endif
}

inline void takenOver(const void *what)
{
#ifdef VAXO_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(what));
#else
    Q_UNUSED(what);
#endif
}

// A pool's job whose start and end ThreadSanitizer sees: marked once it is
// whole, taken up before its work reads anything, and its end marked for
// waitForDone(). Its run() reads nothing itself, so it is left out of the
// check (the pool, not built for it, calls it).
class MarkedJob : public QRunnable {
public:
    MarkedJob(QThreadPool *pool, std::function<void()> work)
        : m_pool(pool)
        , m_work(std::move(work))
    {
        setAutoDelete(true);
        handingOver(this);
    }
#ifdef VAXO_THREAD_SANITIZER
    __attribute__((no_sanitize("thread")))
#endif
    void run() override
    {
        takenOver(this);
        work();
        handingOver(m_pool);
    }

private:
    void work() { m_work(); }
    QThreadPool *m_pool;
    std::function<void()> m_work;
};

inline void startMarked(QThreadPool &pool, std::function<void()> work)
{
    pool.start(new MarkedJob(&pool, std::move(work)));
}

// Waits for the pool's jobs (started by startMarked) to end.
inline void waitForDone(QThreadPool &pool)
{
    pool.waitForDone();
    takenOver(&pool);
}

}  // namespace threadmarks

class OwnedMutex {
public:
    void lock()
    {
        m_mutex.lock();
        m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock()
    {
        if (m_holder.load(std::memory_order_relaxed) != std::this_thread::get_id())
            qFatal("a lock was released by a thread that does not hold it");
        m_holder.store(std::thread::id(), std::memory_order_relaxed);
        m_mutex.unlock();
    }
    // Whether the calling thread holds it.
    bool heldHere() const { return m_holder.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_holder{};
};
