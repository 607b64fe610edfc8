#pragma once
// The signals that end a run from outside: SIGTERM (a shutdown, a logout,
// `kill`), SIGHUP (the session or terminal gone) and SIGINT (Ctrl+C). Each
// is caught and handed to the event loop, where `beforeEnd` runs on the
// GUI thread (it may read the window); then the process ends by the same
// signal, as it would have without the handler. A signal the run was
// started to ignore (nohup) stays ignored.
//
//     endsignals::watch([](int signal) { ... keep what must not be lost ... });

#include <functional>

namespace endsignals {

// Installs the handlers once (later calls only replace beforeEnd). Needs
// the application object.
void watch(std::function<void(int signal)> beforeEnd);

}  // namespace endsignals
