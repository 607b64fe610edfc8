// A shim preloaded into a test process (LD_PRELOAD) that makes one kind of
// file system call fail for the files of one folder, as a disk that fails
// late, a full disk or a quota makes it fail: write, the sync to the disk
// (fsync and fdatasync), close (the file is closed all the same, as on a
// network share) or rename. It can also stand for a file system that
// cannot exchange two files ("exchange": renameat2 with RENAME_EXCHANGE
// fails with the error given, EINVAL) and for a slow disk ("slow": every
// write and sync of those files takes the given number of milliseconds
// longer; "slowsync": every sync of those files alone). Every other call
// goes through untouched.
//
// The test arms it through the functions below, found with dlsym:
//
//     arm("sync", EIO, "/home/x/Desktop/vaxo-folder/");  // files under the folder
//     arm("sync", EIO, "/home/x/Desktop/vaxo-folder");   // the folder itself
//     arm("slow", 200, "/home/x/Desktop/vaxo-folder/");  // 200 ms a write
//     arm("slowsync", 1500, "*-recovered.qxm");          // 1.5 s a sync
//     arm("write", ENOSPC, "*/.howto.ncx.vaxo-");         // any path that holds it
//     disarm();

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

namespace {
std::atomic<bool> g_armed{false};
char g_call[16];
int g_error = 0;
char g_where[4096];

// A path the armed failure is for: under the folder (a name ending in
// "/"), one that holds the text after a leading "*" anywhere, or that path
// exactly.
bool meant(const char *path)
{
    if (!path)
        return false;
    if (g_where[0] == '*')
        return std::strstr(path, g_where + 1) != nullptr;
    const size_t n = std::strlen(g_where);
    if (n > 0 && g_where[n - 1] == '/')
        return std::strncmp(path, g_where, n) == 0;
    return std::strcmp(path, g_where) == 0;
}

bool armedFor(const char *call)
{
    return g_armed.load(std::memory_order_acquire) && std::strcmp(g_call, call) == 0;
}

bool fdMeant(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return meant(path);
}

int failWith()
{
    errno = g_error;
    return -1;
}

// A slow disk: the armed milliseconds before the call goes through (a
// sync also when only syncs are slow).
void slowFor(int fd, bool sync = false)
{
    if ((armedFor("slow") || (sync && armedFor("slowsync"))) && fdMeant(fd)) {
        struct timespec pause {g_error / 1000, (g_error % 1000) * 1000000L};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
}

template <typename F>
F real(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void vaxo_failshim_arm(const char *call, int error, const char *where)
{
    g_armed.store(false, std::memory_order_release);
    std::snprintf(g_call, sizeof g_call, "%s", call);
    std::snprintf(g_where, sizeof g_where, "%s", where);
    g_error = error;
    g_armed.store(true, std::memory_order_release);
}

__attribute__((visibility("default"))) void vaxo_failshim_disarm()
{
    g_armed.store(false, std::memory_order_release);
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void *buffer, size_t n)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    if (armedFor("write") && fdMeant(fd))
        return failWith();
    slowFor(fd);
    return next(fd, buffer, n);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    static const auto next = real<int (*)(int)>("fsync");
    if (armedFor("sync") && fdMeant(fd))
        return failWith();
    slowFor(fd, true);
    return next(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const auto next = real<int (*)(int)>("fdatasync");
    if (armedFor("sync") && fdMeant(fd))
        return failWith();
    if (armedFor("slowsync"))
        slowFor(fd, true);
    return next(fd);
}

__attribute__((visibility("default"))) int close(int fd)
{
    static const auto next = real<int (*)(int)>("close");
    if (armedFor("close") && fdMeant(fd)) {
        next(fd);
        return failWith();
    }
    return next(fd);
}

__attribute__((visibility("default"))) int rename(const char *from, const char *to) noexcept
{
    static const auto next = real<int (*)(const char *, const char *)>("rename");
    if (armedFor("rename") && (meant(from) || meant(to)))
        return failWith();
    return next(from, to);
}

__attribute__((visibility("default"))) int renameat(int fromDir, const char *from, int toDir, const char *to) noexcept
{
    static const auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    if (armedFor("rename") && (meant(from) || meant(to)))
        return failWith();
    return next(fromDir, from, toDir, to);
}

__attribute__((visibility("default"))) int renameat2(int fromDir, const char *from, int toDir, const char *to,
                                                     unsigned int flags) noexcept
{
    static const auto next = real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    if (armedFor("rename") && (meant(from) || meant(to)))
        return failWith();
    if (armedFor("exchange") && (flags & RENAME_EXCHANGE) && (meant(from) || meant(to)))
        return failWith();
    return next(fromDir, from, toDir, to, flags);
}

}  // extern "C"
