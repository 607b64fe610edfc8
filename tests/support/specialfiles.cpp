/*
 * Creates FIFOs and runs a watchdog thread that, once boundMs pass without the destructor stopping
 * it, keeps opening each FIFO for writing so that a reader stuck in open() is let go. The thread
 * and the destructor share m_mutex, m_stopping and m_stop, and fired() reports whether any reader
 * was ever let go.
 */
#include "specialfiles.h"

#include <QFile>
#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace specialfiles {

void makeFifo(const QString &path)
{
    QVERIFY2(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0, qPrintable(path));
}

FifoWatchdog::FifoWatchdog(const QStringList &fifos, int boundMs)
{
    QList<QByteArray> paths;
    for (const QString &f : fifos)
        paths << QFile::encodeName(f);
    m_thread = std::thread([this, paths, boundMs] {
        std::unique_lock lock(m_mutex);
        if (m_stop.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_stopping; }))
            return;
        // Past the bound: a reader waiting in open() is let go by a writer
        // that opens and closes at once (the reader then reads nothing).
        while (!m_stopping) {
            for (const QByteArray &p : paths) {
                // A write-only open with O_NONBLOCK succeeds only while a reader has the FIFO open
                // and fails at once otherwise, so a success means something was waiting there.
                const int fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    if (!m_fired.exchange(true))
                        qWarning("a FIFO's open was still waiting after %d ms: let go", boundMs);
                }
            }
            m_stop.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stopping; });
        }
    });
}

FifoWatchdog::~FifoWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        // m_stopping is set under the lock before the notify, so the thread's wait predicate sees
        // it; the join then ends the thread before the members it uses are destroyed.
        m_stopping = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

}  // namespace specialfiles
