#pragma once
// The signals that end a run from outside: SIGTERM (a shutdown, a logout,
// `kill`), SIGHUP (the session or terminal gone) and SIGINT (Ctrl+C). Each
// is taken on a thread of its own, which never waits on the window for
// long. As the signal comes it keeps what the window handed over
// (`onThread`, which must not touch the window): a logout's SIGKILL may
// follow within the second. It also asks the GUI thread to keep what must
// not be lost as it stands now (`inWindow`, which may read the window);
// when the window takes that up within the grace time, its keep runs too
// (after, or beside, the thread's: the keepers order their writes). Then
// the process ends by the same signal, as it would have without the
// handler. A signal the run was started to ignore (nohup) stays ignored.
//
//     endsignals::watch({[](int) { keepFromTheWindow(); }, [](int) { keepWhatWasHandedOver(); }});

#include <chrono>
#include <functional>

namespace endsignals {

struct Keepers {
    std::function<void(int signal)> inWindow;  // on the GUI thread, when it answers within the grace time
    std::function<void(int signal)> onThread;  // on the signal's thread, as the signal comes
    std::chrono::milliseconds grace{1000};
};

// Installs the handlers and starts the signal's thread once (later calls
// only replace the keepers, once a keep under way on the signal's thread
// has ended: what that keep reads may go after `watch({})`). Needs the
// application object.
void watch(Keepers keepers);

}  // namespace endsignals
