#include "app/endsignals.h"

#include "kits/threadmarks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace endsignals {

namespace {
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The signal handler's end of the pair: it only writes the signal's
// number there (all that is safe in a handler).
int g_handlerEnd = -1;

std::mutex g_keepersLock;
Keepers g_keepers;
// The window's side of a signal: made on the GUI thread by watch(), it
// takes the signal up there (the claim and the signal wait under
// g_keepersLock).
class Taker;
Taker *g_taker = nullptr;
std::shared_ptr<struct Claim> g_claim;
int g_claimSignal = 0;
// Held while the signal's thread keeps (onThread).
std::mutex g_keepLock;

extern "C" void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!::write(g_handlerEnd, &number, 1);
    errno = saved;
}

// Ends the process by the signal itself: its default action, unblocked.
[[noreturn]] void endBy(int signal)
{
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    sigemptyset(&dflt.sa_mask);
    ::sigaction(signal, &dflt, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// Whether the window keeps too, for one signal: not known yet, the window
// took it up, or the signal's thread ended its wait for it (too late for
// the window then); and whether the window's keep is done.
struct Claim {
    enum Who { Nobody, Window, Thread };
    std::mutex lock;
    std::condition_variable changed;
    Who who = Nobody;
    bool done = false;

    bool take(Who me)
    {
        std::lock_guard<std::mutex> l(lock);
        if (who != Nobody)
            return false;
        who = me;
        return true;
    }
    void finish()
    {
        {
            std::lock_guard<std::mutex> l(lock);
            done = true;
        }
        changed.notify_all();
    }
};

class Taker : public QObject {
    Q_OBJECT
public:
    explicit Taker(QObject *parent)
        : QObject(parent)
    {
        connect(this, &Taker::came, this, &Taker::takeUp, Qt::QueuedConnection);
    }
signals:
    void came();

private:
    void takeUp()
    {
        std::shared_ptr<Claim> claim;
        int signal = 0;
        // The window's keeper as it stands when the window takes the
        // signal up (none once its owner has gone).
        std::function<void(int)> inWindow;
        {
            std::lock_guard<std::mutex> l(g_keepersLock);
            claim = std::exchange(g_claim, nullptr);
            signal = g_claimSignal;
            inWindow = g_keepers.inWindow;
        }
        if (!claim || !claim->take(Claim::Window))
            return;
        if (inWindow)
            inWindow(signal);
        claim->finish();
    }
};

void onSignalThread(int fd)
{
    for (;;) {
        unsigned char number = 0;
        const ssize_t n = ::read(fd, &number, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return;
        const int signal = number;
        qInfo().noquote() << "ended by signal" << signal;
        const auto since = std::chrono::steady_clock::now();
        // The keepers are taken and the thread's keep runs under the keep
        // lock: a watch() that replaces them (the window going) waits for
        // it, and none is run after its owner has gone.
        auto claim = std::make_shared<Claim>();
        std::chrono::milliseconds grace{};
        {
            std::lock_guard<std::mutex> keeping(g_keepLock);
            Keepers keepers;
            {
                std::lock_guard<std::mutex> l(g_keepersLock);
                keepers = g_keepers;
                g_claim = claim;
                g_claimSignal = signal;
            }
            // The window is asked by a queued signal (Qt makes and reads
            // the call in its own code).
            if (g_taker)
                emit g_taker->came();
            // What was handed over is kept at once, whatever the window does.
            if (keepers.onThread)
                keepers.onThread(signal);
            grace = keepers.grace;
        }
        {
            std::unique_lock<std::mutex> l(claim->lock);
            claim->changed.wait_until(l, since + grace, [&] { return claim->who != Claim::Nobody; });
        }
        if (claim->take(Claim::Thread)) {
            qInfo().noquote() << "the window is busy: the text handed over last is kept";
        } else {
            // The window took it up: it ends its keep.
            std::unique_lock<std::mutex> l(claim->lock);
            claim->changed.wait(l, [&] { return claim->done; });
        }
        endBy(signal);
    }
}
}  // namespace

void watch(Keepers keepers)
{
    {
        std::scoped_lock l(g_keepLock, g_keepersLock);
        g_keepers = std::move(keepers);
    }
    if (g_handlerEnd >= 0)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        g_taker = new Taker(app);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        qWarning().noquote() << "the end signals are not watched:" << std::strerror(errno);
        return;
    }
    // The handler's end never blocks (a pair full of signals loses none
    // that matters: the first ends the run).
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    g_handlerEnd = pair[0];
    // The thread that takes the signals; it lives as long as the process.
    std::thread(onSignalThread, pair[1]).detach();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // A signal the run was started to ignore (nohup, a background
        // job's SIGINT) stays ignored.
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace endsignals

#include "endsignals.moc"
