#include "kits/wholefolder.h"

#include "kits/textfile.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace wholefolder {

namespace {
// Inside a hidden folder until it is written and synced whole: a folder
// that holds it is no earlier folder set aside, and goes at the next start
// whatever else stands.
const char kUnfinished[] = ".vaxo-unfinished";

std::function<void(const QString &)> &beforePlaceHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &asideHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool look(const QString &path, struct stat *st)
{
    return ::lstat(native(path).constData(), st) == 0;
}

bool isFolder(const QString &path)
{
    struct stat st {};
    return look(path, &st) && S_ISDIR(st.st_mode);
}

bool cannotSwap(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Syncs a folder's entries (0 when done, or where the file system does not
// sync folders).
int syncFolder(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

// The folder and every folder in it synced: the files written there are
// (each write syncs its file), the links and names made are not yet.
int syncTree(const QString &root)
{
    if (const int error = syncFolder(root))
        return error;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (const int error = syncFolder(it.next()))
            return error;
    }
    return 0;
}

bool removeTree(const QString &path)
{
    return QDir(path).removeRecursively();
}

// True when the two regular files hold the same bytes.
bool sameBytes(const QString &a, const QString &b)
{
    QFile one(a), other(b);
    if (one.size() != other.size() || !one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    while (!one.atEnd()) {
        const QByteArray x = one.read(1 << 16), y = other.read(1 << 16);
        if (x != y || x.isEmpty())
            return false;
    }
    return other.atEnd();
}

// Where an earlier regular file that the new folder writes anew goes: the
// first name keptAs gives that nothing stands at in either folder
// (*keptName, relative); empty (and *keptName empty) where the new file
// replaces it. Answers why it cannot be kept.
QString keptPlace(const QString &from, const QString &relative, const QString &to, const KeptAs &keptAs,
                  QString *place, QString *keptName)
{
    const QString source = from + u'/' + relative;
    place->clear();
    keptName->clear();
    if (!keptAs || sameBytes(source, to + u'/' + relative))
        return {};
    const QDateTime when = QFileInfo(source).lastModified();
    for (int n = 1; n <= 999; ++n) {
        const QString name = keptAs(relative, when, n);
        if (name.isEmpty())
            return {};
        struct stat st {};
        if (!look(to + u'/' + name, &st) && !look(from + u'/' + name, &st)) {
            *place = to + u'/' + name;
            *keptName = name;
            return {};
        }
    }
    return QStringLiteral("%1 could not be kept: every name for it is taken").arg(relative);
}

// Carries what the earlier folder holds and the new one does not write
// into the new one: folders made, files hard-linked (copied where the file
// system cannot link), links made anew; a file the new one writes anew
// that keptAs keeps, under the name it gives (named in *kept). Anything
// else (a pipe, a device) cannot be carried: the folder is then not
// renewed, so nothing of it is lost. Answers why not, empty when carried.
QString carryOver(const QString &from, const QString &to, const std::function<bool(const QString &)> &dropped,
                  const KeptAs &keptAs, QStringList *kept)
{
    const QDir base(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = base.relativeFilePath(source);
        // Temporary files of this program's writes are never the author's.
        if (textfile::temporaryOf(it.fileName()).ours)
            continue;
        QString target = to + u'/' + relative;
        struct stat there {};
        struct stat st {};
        if (!look(source, &st))
            continue;  // gone meanwhile
        const bool written = look(target, &there);
        if (S_ISDIR(st.st_mode)) {
            if (written)
                continue;
            if (::mkdir(native(target).constData(), st.st_mode & 07777) != 0)
                return QStringLiteral("%1 could not be carried over (%2)").arg(relative, reason(errno));
            continue;
        }
        QString keptName;
        if (written && S_ISREG(st.st_mode) && S_ISREG(there.st_mode)) {
            if (const QString why = keptPlace(from, relative, to, keptAs, &target, &keptName); !why.isEmpty())
                return why;
            if (keptName.isEmpty())
                continue;
        } else if (written || (dropped && dropped(relative))) {
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            QByteArray points(4096, '\0');
            const ssize_t n = ::readlink(native(source).constData(), points.data(), size_t(points.size()));
            if (n < 0 || ::symlink(points.left(n).constData(), native(target).constData()) != 0)
                return QStringLiteral("the link %1 could not be carried over (%2)").arg(relative, reason(errno));
            continue;
        }
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("%1 is neither a file nor a folder and cannot be carried over").arg(relative);
        if (::link(native(source).constData(), native(target).constData()) != 0) {
            const int linkError = errno;
            if (linkError != EXDEV && linkError != EPERM && linkError != EMLINK && linkError != ENOTSUP)
                return QStringLiteral("%1 could not be carried over (%2)").arg(relative, reason(linkError));
            if (!QFile::copy(source, target))
                return QStringLiteral("%1 could not be copied over").arg(relative);
        }
        if (!keptName.isEmpty())
            *kept << QStringLiteral("%1 (kept as %2)").arg(relative, keptName);
    }
    return {};
}

// Puts a whole hidden folder at path while nothing stands there.
QString putWhereNothingStands(const QString &hidden, const QString &path)
{
    const QByteArray from = native(hidden), to = native(path);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (!cannotSwap(errno))
        return reason(errno);
    struct stat st {};
    if (look(path, &st))
        return QStringLiteral("something came in its place meanwhile");
    return ::rename(from.constData(), to.constData()) == 0 ? QString() : reason(errno);
}

// Puts the whole hidden folder at path, where the earlier folder stood (or
// nothing did). The earlier one ends at *aside (to be removed).
QString place(const QString &hidden, const QString &path, QString *aside)
{
    const QByteArray from = native(hidden), to = native(path);
    struct stat st {};
    if (!look(path, &st))
        return putWhereNothingStands(hidden, path);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("a file of that name is in the way");
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        *aside = hidden;
        return {};
    }
    if (!cannotSwap(errno))
        return reason(errno);
    // No exchange here: the earlier folder goes aside under a hidden name
    // made from the new one's, then the new one takes its place. A start
    // after a kill in between finds both and tells them apart by that name
    // (removeLeftovers).
    const QString away = textfile::temporaryNameFor(hidden);
    if (::rename(to.constData(), native(away).constData()) != 0)
        return reason(errno);
    if (const auto &hook = asideHook())
        hook(away);
    if (::rename(from.constData(), to.constData()) == 0) {
        *aside = away;
        return {};
    }
    const int error = errno;
    if (::rename(native(away).constData(), to.constData()) == 0)
        return reason(error);
    return QStringLiteral("%1; the earlier folder stands as \"%2\"").arg(reason(error), away);
}

// Whether a folder holds nothing but this program's own temporary files.
bool holdsNothing(const QString &folder)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::all_of(names.begin(), names.end(),
                       [](const QString &name) { return textfile::temporaryOf(name).ours; });
}

// What a hidden folder holds (its relative paths, a folder's with a "/"
// after it) that the folder at product lacks; a folder lacked stands for
// everything in it. This program's own temporary files are passed over.
QStringList lackingIn(const QString &hidden, const QString &product)
{
    QStringList lacking;
    const QDir base(hidden);
    QDirIterator it(hidden, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = base.relativeFilePath(it.next());
        if (textfile::temporaryOf(it.fileName()).ours || it.fileName() == QLatin1String(kUnfinished))
            continue;
        struct stat st {};
        if (look(product + u'/' + relative, &st))
            continue;
        // Under a folder lacked: told with it.
        const QString parent = relative.section(u'/', 0, -2);
        if (!parent.isEmpty() && !look(product + u'/' + parent, &st))
            continue;
        const bool folder = look(it.filePath(), &st) && S_ISDIR(st.st_mode);
        lacking << (folder ? relative + u'/' : relative);
    }
    lacking.sort();
    return lacking;
}
}  // namespace

void setBeforePlaceHook(std::function<void(const QString &hidden)> hook)
{
    beforePlaceHook() = std::move(hook);
}

void setAsideHook(std::function<void(const QString &aside)> hook)
{
    asideHook() = std::move(hook);
}

namespace {
// Why a folder (its real path) is one of the guarded ones, or lies above
// or inside one that says so; empty when it is none of them.
QString guardedAs(const QString &folder, const QList<Guarded> &guarded)
{
    const auto real = [](const QString &path) { return QFileInfo(path).canonicalFilePath(); };
    for (const Guarded &g : guarded) {
        if (!g.path.isEmpty() && real(g.path) == folder)
            return QStringLiteral("that is ") + g.name;
    }
    for (const Guarded &g : guarded) {
        const QString at = g.path.isEmpty() ? QString() : real(g.path);
        if (g.inside && !at.isEmpty() && folder.startsWith(at + u'/'))
            return QStringLiteral("that folder is inside ") + g.name;
    }
    for (const Guarded &g : guarded) {
        const QString at = g.path.isEmpty() ? QString() : real(g.path);
        if (!at.isEmpty() && (folder == QLatin1String("/") || at.startsWith(folder + u'/')))
            return QStringLiteral("that folder holds ") + g.name;
    }
    return {};
}
}  // namespace

QString renewedFolder(const QString &path, QString *why, const QList<Guarded> &guarded)
{
    struct stat st {};
    if (!look(path, &st) || !S_ISLNK(st.st_mode))
        return path;
    auto refused = [&](const QString &because) {
        if (why)
            *why = QStringLiteral("it is a link to \"%1\" and was not renewed: %2")
                       .arg(QFileInfo(path).symLinkTarget(), because);
        return QString();
    };
    char *real = ::realpath(native(path).constData(), nullptr);
    if (!real)
        return refused(errno == ENOENT ? QStringLiteral("there is no folder there") : reason(errno));
    const QString folder = QFile::decodeName(real);
    std::free(real);
    if (!isFolder(folder))
        return refused(QStringLiteral("that is not a folder"));
    // The author's own folders are never renewed whole: what is in them
    // would go with the renewal, or be written into the folder beside the
    // book.
    if (const QString own = guardedAs(folder, guarded); !own.isEmpty())
        return refused(own);
    // Renewing the folder that holds the link (or one above it) whole
    // would renew all that is beside it.
    const QString beside = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (folder == QLatin1String("/") || beside == folder || beside.startsWith(folder + u'/'))
        return refused(QStringLiteral("that folder holds the link"));
    return folder;
}

Result renew(const QString &target, int permissions, const std::function<QString(const QString &folder)> &fill,
             const std::function<bool(const QString &relative)> &dropped, const std::atomic<bool> *stop,
             const QList<Guarded> &guarded, const KeptAs &keptAs)
{
    // A link to a folder stays; the folder it leads to is renewed.
    QString notRenewed;
    const QString path = renewedFolder(target, &notRenewed, guarded);
    if (path.isEmpty())
        return {false, notRenewed};
    struct stat old {};
    const bool stood = look(path, &old);
    if (stood && !S_ISDIR(old.st_mode))
        return {false, QStringLiteral("a file of that name is in the way")};

    // The hidden folder; it gets the bits asked for (a folder that stood
    // lends no bit beyond them) once it is whole.
    QString hidden;
    for (int attempt = 0; attempt < 100; ++attempt) {
        hidden = textfile::temporaryNameFor(path);
        if (::mkdir(native(hidden).constData(), 0777) == 0)
            break;
        if (errno != EEXIST)
            return {false, reason(errno)};
        hidden.clear();
    }
    if (hidden.isEmpty())
        return {false, reason(EEXIST)};
    auto failed = [&](const QString &why, bool stopped = false) {
        if (!removeTree(hidden))
            qWarning().noquote() << "the hidden folder could not be removed:" << hidden;
        return Result{false, why, stopped};
    };
    const QString marker = hidden + u'/' + QLatin1String(kUnfinished);
    if (const textfile::Result r = textfile::writeBytes(marker, {}); !r.ok)
        return failed(r.error);
    // A new folder's usual bits are those the hidden one was made with.
    struct stat made {};
    if (!look(hidden, &made))
        return failed(reason(errno));
    mode_t bits = stood ? old.st_mode & 07777 : made.st_mode & 07777;
    if (permissions >= 0)
        bits = stood ? bits & mode_t(permissions) : mode_t(permissions);
    // The owner writes it until it is whole.
    if (::chmod(native(hidden).constData(), bits | S_IRWXU) != 0)
        return failed(reason(errno));

    if (const QString why = fill(hidden); !why.isEmpty())
        return failed(why);
    if (stop && stop->load())
        return failed(QStringLiteral("stopped"), true);
    QStringList kept;
    if (stood) {
        if (const QString why = carryOver(path, hidden, dropped, keptAs, &kept); !why.isEmpty())
            return failed(why);
    }
    // Every file and name in it is on the disk before the mark goes: a
    // hidden folder without the mark is whole, and a start may put it back.
    if (const int error = syncTree(hidden))
        return failed(reason(error));
    if (::unlink(native(marker).constData()) != 0)
        return failed(reason(errno));
    if ((bits & S_IRWXU) != S_IRWXU && ::chmod(native(hidden).constData(), bits) != 0)
        return failed(reason(errno));
    if (const int error = syncFolder(hidden))
        return failed(reason(error));
    if (const auto &hook = beforePlaceHook())
        hook(hidden);
    if (stop && stop->load())
        return failed(QStringLiteral("stopped"), true);

    QString aside;
    if (const QString why = place(hidden, path, &aside); !why.isEmpty())
        return failed(why);
    (void)syncFolder(QFileInfo(path).absolutePath());
    if (!aside.isEmpty() && !removeTree(aside))
        qWarning().noquote() << "the earlier folder could not be removed:" << aside;
    return {true, {}, false, kept};
}

Leftovers removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &spared)
{
    Leftovers out;
    out.removed = textfile::removeLeftovers(folder, spared);
    const QDir dir(folder);
    // The whole hidden folders of processes no longer running, each with
    // the name of the folder it was made for; an earlier folder set aside
    // is named after the new one that was to take its place.
    struct Hidden {
        QString name, product;
        bool earlier = false;
    };
    std::vector<Hidden> whole;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const textfile::Temporary t = textfile::temporaryOf(name, dir.path());
        const QString path = dir.filePath(name);
        if (!t.ours || t.running || !isFolder(path))
            continue;
        // One still being written holds nothing that the folder it was
        // made from does not (the earlier folder goes aside only once the
        // new one is whole); one that holds nothing was cut short before
        // it was marked so: both go.
        if (QFileInfo::exists(path + u'/' + QLatin1String(kUnfinished)) || holdsNothing(path)) {
            if (removeTree(path))
                out.removed << name;
            continue;
        }
        const textfile::Temporary of = textfile::temporaryOf(t.target);
        whole.push_back({name, of.ours ? of.target : t.target, of.ours});
    }
    // Where no folder stands, the earlier one is put back first: it is the
    // folder as the author had it.
    std::stable_sort(whole.begin(), whole.end(),
                     [](const Hidden &a, const Hidden &b) { return a.earlier && !b.earlier; });
    for (const Hidden &h : whole) {
        const QString path = dir.filePath(h.name), product = dir.filePath(h.product);
        struct stat st {};
        if (!look(product, &st)) {
            const QString why = putWhereNothingStands(path, product);
            if (why.isEmpty()) {
                (void)syncFolder(folder);
                qInfo().noquote() << "put back whole:" << product << "from" << path;
                out.putBack << h.product;
            } else {
                out.kept.append({h.name, h.product, {}, why});
            }
            continue;
        }
        if (::stat(native(product).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            out.kept.append({h.name, h.product, {}, QStringLiteral("a file of that name is in the way")});
            continue;
        }
        const QStringList lacking = lackingIn(path, product);
        if (!lacking.isEmpty()) {
            qInfo().noquote() << "kept, as it holds what" << product << "lacks:" << path;
            out.kept.append({h.name, h.product, lacking, {}});
        } else if (removeTree(path)) {
            out.removed << h.name;
        }
    }
    return out;
}

}  // namespace wholefolder
