#pragma once
// The memory of the program and of the processes it started (the web
// engine's zygote, renderers, GPU and utility processes), read from /proc:
// the program alone, and its web processes added up beside it.
//
//     const benchmemory::Memory m = benchmemory::now();
//     std::printf("%s\n", benchmemory::line(m).c_str());

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>

namespace benchmemory {

struct Usage {
    double rss = 0;   // resident (VmRSS), MB
    double pss = 0;   // proportional share (Pss of smaps_rollup), MB
    double peak = 0;  // highest resident so far (VmHWM), MB
};

struct Memory {
    Usage program;  // this process alone
    Usage web;      // every process under it, added up (peak: the sum of each one's own)
    int webProcesses = 0;
};

// A field of a /proc file such as "VmRSS:" in kB (0 when unreadable).
inline double procKb(const QString &file, const char *field)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble();
    return 0;
}

inline Usage usageOf(qint64 pid)
{
    const QString dir = QStringLiteral("/proc/%1/").arg(pid);
    return {procKb(dir + QStringLiteral("status"), "VmRSS:") / 1024,
            procKb(dir + QStringLiteral("smaps_rollup"), "Pss:") / 1024,
            procKb(dir + QStringLiteral("status"), "VmHWM:") / 1024};
}

inline Memory now()
{
    std::map<qint64, qint64> parent;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        parent[pid] = fields.value(1).toLongLong();
    }
    Memory m;
    const qint64 self = QCoreApplication::applicationPid();
    m.program = usageOf(self);
    for (const auto &[pid, ppid] : parent) {
        if (pid == self)
            continue;
        qint64 p = ppid;
        while (p > 1 && p != self)
            p = parent.count(p) ? parent[p] : 0;
        if (p != self)
            continue;
        const Usage u = usageOf(pid);
        ++m.webProcesses;
        m.web.rss += u.rss;
        m.web.pss += u.pss;
        m.web.peak += u.peak;
    }
    return m;
}

// "program RSS … MB (peak …), PSS … MB | web processes (n) RSS … MB, PSS … MB"
inline std::string line(const Memory &m)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "program RSS %6.0f MB (peak %6.0f MB), PSS %6.0f MB | web processes (%d) RSS %6.0f MB, PSS %6.0f MB",
                  m.program.rss, m.program.peak, m.program.pss, m.webProcesses, m.web.rss, m.web.pss);
    return buffer;
}

}  // namespace benchmemory
