#include "app/folderlock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

#include <cerrno>
#include <limits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a lock file says: "<pid>\n<program>\n<computer>\n".
struct LockInfo {
    qint64 pid = 0;   // 0: the file says nothing readable
    QString host;
};

LockInfo parse(const QByteArray &content)
{
    const QList<QByteArray> lines = content.split('\n');
    LockInfo info;
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return {};
    info.pid = pid;
    info.host = QString::fromUtf8(lines.value(2)).trimmed();
    return info;
}

QString thisHost()
{
    return QSysInfo::machineHostName();
}

// The program file's name of a process ("" when it cannot be seen).
QString programOf(const QByteArray &pid)
{
    char target[4096];
    const QByteArray link = "/proc/" + pid + "/exe";
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    QString path = QFile::decodeName(QByteArray(target, int(n)));
    path.remove(QStringLiteral(" (deleted)"));
    return path.section(u'/', -1);
}

// Whether the process of a lock of this computer may still be the vaxo
// that made it: it lives and runs the same program (a process whose number
// came round again to some other program is no vaxo; one whose program
// cannot be seen counts as one).
bool livingVaxo(qint64 pid)
{
    if (pid == qint64(::getpid()))
        return false;  // a lock this process does not hold is no lock of its own
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    const QString program = programOf(QByteArray::number(pid));
    return program.isEmpty() || program == programOf("self");
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

qint64 secondsSince(const struct stat &st)
{
    return qAbs(qint64(std::time(nullptr)) - qint64(st.st_mtime));
}

const QString kEnds = QStringLiteral("Two at once would write over each other's saves, so this one ends now and "
                                     "changes nothing.");

// What stands at the lock file's name, as judged by a run that would
// take the lock.
enum class Verdict { Gone, Refused };

}  // namespace

FolderLock::FolderLock() = default;

FolderLock::~FolderLock()
{
    release();
}

QString FolderLock::fileName()
{
    return QStringLiteral(".vaxo.lock");
}

bool FolderLock::take(const QString &folder)
{
    release();
    m_lost.clear();
    m_folder.clear();
    if (!lockFolder(folder))
        return false;
    m_folder = folder;
    if (m_fd >= 0) {
        m_refresh = std::make_unique<QTimer>();
        m_refresh->setInterval(kRefreshSeconds * 1000);
        QObject::connect(m_refresh.get(), &QTimer::timeout, [this] { refresh(); });
        m_refresh->start();
    }
    return true;
}

bool FolderLock::lockFolder(const QString &folder)
{
    m_refusal.clear();
    const QString path = QDir(folder).filePath(fileName());
    const QByteArray name = QFile::encodeName(path);
    const QString shownFolder = QDir::toNativeSeparators(folder);
    const QString shownFile = QDir::toNativeSeparators(path);

    auto refuse = [&](const QString &why) {
        m_refusal = why;
        return Verdict::Refused;
    };
    auto neverRemoved = [&](const QString &what) {
        return refuse(QStringLiteral("The working folder \"%1\" holds %2 named \"%3\", where vaxo keeps its lock "
                                     "file. vaxo never removes it, so this one ends now and changes nothing. If "
                                     "nothing needs it, remove \"%3\" yourself and start vaxo again.")
                          .arg(shownFolder, what, shownFile));
    };

    // Judges what stands at the name; a lock that is no one's any more is
    // removed (Gone) while this run holds its file lock, so two runs never
    // both remove and make it.
    auto judge = [&]() -> Verdict {
        struct stat seen {};
        if (::lstat(name.constData(), &seen) != 0)
            return Verdict::Gone;
        if (S_ISLNK(seen.st_mode))
            return neverRemoved(QStringLiteral("a symbolic link"));
        if (S_ISDIR(seen.st_mode))
            return neverRemoved(QStringLiteral("a folder"));
        if (!S_ISREG(seen.st_mode))
            return neverRemoved(QStringLiteral("a special file (not a regular file)"));

        auto starting = [&] {
            return refuse(QStringLiteral("Another vaxo is starting in the working folder \"%1\": its lock file \"%2\" "
                                         "was made moments ago and says nothing yet. %3 If no other vaxo is starting "
                                         "there, start vaxo again in a few seconds.")
                              .arg(shownFolder, shownFile, kEnds));
        };
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return Verdict::Gone;
            // Unreadable: only its age can tell.
            if (secondsSince(seen) < FolderLock::kQuietSeconds)
                return starting();
            struct stat now {};
            if (::lstat(name.constData(), &now) == 0 && sameFile(now, seen))
                ::unlink(name.constData());
            return Verdict::Gone;
        }
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !sameFile(seen, opened) || !S_ISREG(opened.st_mode))
            return Verdict::Gone;  // it changed meanwhile: looked at again
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        const LockInfo info = parse(n > 0 ? QByteArray(buffer, int(n)) : QByteArray());
        const bool otherHost = info.pid > 0 && !info.host.isEmpty() && info.host != thisHost();
        if (otherHost)
            return refuse(QStringLiteral("The working folder \"%1\" is locked by a vaxo on the computer \"%2\" "
                                         "(process %3): its lock file is \"%4\". %5 vaxo never removes the lock of "
                                         "another computer: if no vaxo works in this folder on \"%2\" any more, "
                                         "remove \"%4\" yourself and start vaxo again.")
                              .arg(shownFolder, info.host)
                              .arg(info.pid)
                              .arg(shownFile, kEnds));
        // A run that holds the file lock lives, and a lock whose file lock
        // no one holds is no one's, whatever process it names. Only where
        // the file system has no file locks does the process tell.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool holder = !locked && errno == EWOULDBLOCK;
        if (holder || (!locked && info.pid > 0 && livingVaxo(info.pid))) {
            const QString who = info.pid > 0 ? QStringLiteral("Another vaxo (process %1) is working").arg(info.pid)
                                             : QStringLiteral("Another vaxo is working");
            return refuse(who + QStringLiteral(" in the working folder \"%1\". %2 Go on in the vaxo that is open.")
                                    .arg(shownFolder, kEnds));
        }
        if (info.pid == 0 && secondsSince(opened) < FolderLock::kQuietSeconds)
            return starting();
        // No one's any more. Removed only while it is still the file judged.
        struct stat now {};
        if (::lstat(name.constData(), &now) == 0 && sameFile(now, opened)) {
            qInfo().noquote() << "working folder: a stale lock taken over:" << shownFile;
            ::unlink(name.constData());
        }
        return Verdict::Gone;
    };

    for (int round = 0; round < 8; ++round) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // A run that judges the new file meanwhile only looks at it.
            ::flock(fd, LOCK_EX);
            const QByteArray info = QByteArray::number(qint64(::getpid())) + '\n'
                                    + QCoreApplication::applicationName().toUtf8() + '\n' + thisHost().toUtf8()
                                    + '\n';
            if (::write(fd, info.constData(), size_t(info.size())) != ssize_t(info.size())) {
                // A full disk: the file says nothing, but its file lock is
                // held all the same, so another run still finds the folder
                // taken (a lock no one holds that says nothing is taken over
                // only once it is old).
                qWarning().noquote() << "working folder: the lock file names no process:" << shownFolder
                                     << std::strerror(errno);
            }
            m_fd = fd;
            m_path = path;
            return true;
        }
        if (errno != EEXIST) {
            // No lock file can be made (a folder that cannot be written):
            // nothing can be saved over another run's work either.
            qWarning().noquote() << "working folder not locked:" << shownFolder << std::strerror(errno);
            return true;
        }
        if (judge() == Verdict::Refused)
            return false;
    }
    m_refusal = QStringLiteral("The lock file \"%1\" of the working folder \"%2\" keeps changing: another vaxo may "
                               "be starting there. %3")
                    .arg(shownFile, shownFolder, kEnds);
    return false;
}

bool FolderLock::refresh()
{
    if (m_fd < 0)
        return !m_lost.isEmpty() && winBack();
    struct stat mine {}, there {};
    const QByteArray name = QFile::encodeName(m_path);
    if (::fstat(m_fd, &mine) == 0 && ::lstat(name.constData(), &there) == 0 && sameFile(mine, there)) {
        // A time stamp that cannot be set (a folder made read-only) leaves
        // the lock held all the same.
        (void)::futimens(m_fd, nullptr);
        return true;
    }
    // The lock file was removed or replaced (by hand, a clean-up, a sync
    // client): this run's file is no lock any more. It is made again as at
    // start-up, unless another run holds the folder by now.
    const QString path = m_path;
    const QString folder = QFileInfo(path).absolutePath();
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    if (lockFolder(folder)) {
        qInfo().noquote() << "working folder: the lock file was gone or replaced and is made again:"
                          << QDir::toNativeSeparators(path);
        return m_fd >= 0;
    }
    // Lost for now: every refresh (the timer's, a save's) tries again, and
    // the folder is this run's again once the other run has ended.
    m_lost = QStringLiteral("vaxo's lock file \"%1\" of the working folder \"%2\" was removed or replaced while "
                            "this vaxo ran, and another vaxo works in that folder now. So that the two do not write "
                            "over each other's saves, this vaxo saves nothing there while the other one works there: "
                            "your text stays in this editor (copy what you need from it). Once the other vaxo has "
                            "ended, saving works here again.")
                 .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder));
    qWarning().noquote() << "working folder: the lock is lost:" << m_refusal;
    if (m_onLost)
        m_onLost(m_lost);
    return false;
}

bool FolderLock::winBack()
{
    if (m_folder.isEmpty() || !lockFolder(m_folder) || m_fd < 0)
        return false;
    m_lost.clear();
    const QString message = QStringLiteral("The other vaxo in the working folder \"%1\" has ended, and this vaxo "
                                           "holds the folder again: saving works again.")
                                .arg(QDir::toNativeSeparators(m_folder));
    qInfo().noquote() << "working folder: the lock is won back:" << QDir::toNativeSeparators(m_path);
    if (m_onRegained)
        m_onRegained(message);
    return true;
}

void FolderLock::release()
{
    m_refresh.reset();
    if (m_fd < 0)
        return;
    // Removed only while the name is still this run's file.
    struct stat mine {}, there {};
    const QByteArray name = QFile::encodeName(m_path);
    if (::fstat(m_fd, &mine) == 0 && ::lstat(name.constData(), &there) == 0 && sameFile(mine, there))
        ::unlink(name.constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
