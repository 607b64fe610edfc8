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
// which is not built for it (a thread pool's start, QtConcurrent::run, a
// queued signal): the side that hands over marks the object it hands over
// with handingOver() before, and the side that takes it marks it with
// takenOver() first. Outside a ThreadSanitizer build both are nothing.
//
//     threadmarks::handingOver(this);
//     pool.start([this] { threadmarks::takenOver(this); work(); });

#include <QtGlobal>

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
