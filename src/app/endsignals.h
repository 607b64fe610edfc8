#pragma once
// The signals that end a run from outside: SIGTERM (a shutdown, a logout,
// `kill`), SIGHUP (the session or terminal gone) and SIGINT (Ctrl+C). Each
// is taken on a thread of its own, which never waits on the window for
// long: it asks the GUI thread to keep what must not be lost (`inWindow`,
// which may read the window); when the window has not taken that up within
// the grace time (its thread busy), the signal's thread keeps it itself
// (`onThread`, which must not touch the window). Exactly one of the two
// runs. Then the process ends by the same signal, as it would have without
// the handler. A signal the run was started to ignore (nohup) stays
// ignored.
//
//     endsignals::watch({[](int) { keepFromTheWindow(); }, [](int) { keepWhatWasHandedOver(); }});

#include <chrono>
#include <functional>

namespace endsignals {

struct Keepers {
    std::function<void(int signal)> inWindow;  // on the GUI thread
    std::function<void(int signal)> onThread;  // on the signal's thread, when the window is late
    std::chrono::milliseconds grace{1000};
};

// Installs the handlers and starts the signal's thread once (later calls
// only replace the keepers). Needs the application object.
void watch(Keepers keepers);

}  // namespace endsignals
