#pragma once
// The failure shim (tests/shim/failshim.cpp) as a test arms it: a test
// that preloads it makes write, sync, close or rename fail (or go slowly)
// for the files of one folder, and its main runs itself again with the
// shim when it was started without.
//
//     int main(int argc, char **argv) { failshim::preload(argv, VAXO_FAILSHIM); ... }
//     { failshim::Armed full("write", ENOSPC, folder + "/"); save(); }  // disarmed here

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace failshim {

struct Shim {
    void (*arm)(const char *call, int error, const char *where) = nullptr;
    void (*disarm)() = nullptr;
};

inline Shim shim()
{
    Shim s;
    s.arm = reinterpret_cast<decltype(s.arm)>(dlsym(RTLD_DEFAULT, "vaxo_failshim_arm"));
    s.disarm = reinterpret_cast<decltype(s.disarm)>(dlsym(RTLD_DEFAULT, "vaxo_failshim_disarm"));
    return s;
}

inline bool loaded()
{
    return shim().arm && shim().disarm;
}

// Disarms the shim when it goes, also when a check fails first.
struct Armed {
    Armed(const char *call, int error, const QString &where)
    {
        shim().arm(call, error, QFile::encodeName(where).constData());
    }
    ~Armed() { shim().disarm(); }
    Armed(const Armed &) = delete;
    Armed &operator=(const Armed &) = delete;
};

// Without the shim, runs this executable again with it (and returns only
// when that fails).
inline void preload(char **argv, const char *shimPath)
{
    if (loaded())
        return;
    QByteArray preload = shimPath;
    if (const char *more = std::getenv("LD_PRELOAD"); more && *more)
        preload += ' ' + QByteArray(more);
    ::setenv("LD_PRELOAD", preload.constData(), 1);
    // Under AddressSanitizer its runtime need not come first.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0").constData(), 1);
    ::execv("/proc/self/exe", argv);
    std::perror("running again with the failure shim");
}

}  // namespace failshim
