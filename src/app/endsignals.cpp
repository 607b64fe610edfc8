#include "app/endsignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace endsignals {

namespace {
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The signal handler's end of the pair: it only writes the signal's
// number there (all that is safe in a handler).
int g_handlerEnd = -1;

std::function<void(int)> &beforeEndHook()
{
    static std::function<void(int)> hook;
    return hook;
}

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
}  // namespace

void watch(std::function<void(int signal)> beforeEnd)
{
    beforeEndHook() = std::move(beforeEnd);
    if (g_handlerEnd >= 0)
        return;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) {
        qWarning().noquote() << "the end signals are not watched:" << std::strerror(errno);
        return;
    }
    g_handlerEnd = pair[0];
    auto *notifier = new QSocketNotifier(pair[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd = pair[1]] {
        unsigned char number = 0;
        if (::read(fd, &number, 1) != 1)
            return;
        const int signal = number;
        qInfo().noquote() << "ended by signal" << signal;
        if (const auto &hook = beforeEndHook())
            hook(signal);
        endBy(signal);
    });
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
