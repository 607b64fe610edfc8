#pragma once
// Special files for tests that show nothing blocks on them: FIFOs, and a
// watchdog that frees whatever waits in a FIFO's open once a bound has
// passed, so a test that would hang for ever ends (and fails) instead.
//
//     specialfiles::makeFifo(images + "/pipe.png");
//     specialfiles::FifoWatchdog watchdog({images + "/pipe.png"}, 60000);
//     ... start the program, quit it ...
//     QVERIFY2(!watchdog.fired(), "nothing waited in the FIFO's open");

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace specialfiles {

// A FIFO at path (the folder must exist); fails the test when it can't.
void makeFifo(const QString &path);

class FifoWatchdog {
public:
    FifoWatchdog(const QStringList &fifos, int boundMs);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // True once something was found waiting in one of the FIFOs after the
    // bound (and let go).
    bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

}  // namespace specialfiles
