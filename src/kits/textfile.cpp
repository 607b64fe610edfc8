#include "kits/textfile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <functional>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {

namespace {

bool lookAt(const QString &path, struct stat *st)
{
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

const QString kLink = QStringLiteral("it is a symbolic link; nothing is written through a link");
const QString kNotRegular = QStringLiteral("it is not a regular file");

}  // namespace

Kind kindOf(const QString &path)
{
    struct stat st {};
    if (!lookAt(path, &st))
        return Kind::Missing;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

namespace {
Stamp stampFrom(const struct stat &st)
{
    Stamp s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = qint64(st.st_size);
    s.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.permissions = int(st.st_mode & 07777);
    return s;
}
}  // namespace

Stamp stampOf(const QString &path)
{
    struct stat st {};
    if (!lookAt(path, &st))
        return {};
    return stampFrom(st);
}

int permissionsOf(const QString &path)
{
    struct stat st {};
    if (!lookAt(path, &st) || !S_ISREG(st.st_mode))
        return -1;
    return int(st.st_mode & 07777);
}

namespace {
// One byte of Windows-1252: 0x80 to 0x9F from the table, the rest of the
// code page is Latin-1.
QChar windows1252(unsigned char c)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    return (c >= 0x80 && c <= 0x9F) ? QChar(high[c - 0x80]) : QChar(c);
}

// The length of the well-formed UTF-8 sequence that starts at p[i] (1 for
// ASCII), or 0 when none starts there: a stray, overlong, surrogate or
// out-of-range byte, or a sequence cut short.
int sequenceAt(const unsigned char *p, qsizetype i, qsizetype n)
{
    const unsigned char c = p[i];
    if (c < 0x80)
        return 1;
    int more = 0;
    unsigned lowest = 0x80, highest = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        if (c == 0xE0)
            lowest = 0xA0;   // no overlong forms
        else if (c == 0xED)
            highest = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        if (c == 0xF0)
            lowest = 0x90;
        else if (c == 0xF4)
            highest = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + more >= n)
        return 0;
    if (p[i + 1] < lowest || p[i + 1] > highest)
        return 0;
    for (int k = 2; k <= more; ++k) {
        if ((p[i + k] & 0xC0) != 0x80)
            return 0;
    }
    return more + 1;
}

struct Utf8Count {
    qsizetype multiByte = 0;  // well-formed sequences of two bytes or more
    qsizetype stray = 0;      // bytes that start none
};

Utf8Count countUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    Utf8Count count;
    for (qsizetype i = 0; i < n;) {
        const int len = sequenceAt(p, i, n);
        if (len == 0) {
            ++count.stray;
            ++i;
        } else {
            count.multiByte += len > 1;
            i += len;
        }
    }
    return count;
}

// UTF-8 with every stray byte read as Windows-1252.
QString fromMixedUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype from = 0;  // the start of the well-formed run
    for (qsizetype i = 0; i < n;) {
        const int len = sequenceAt(p, i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(bytes.sliced(from, i - from));
        out += windows1252(p[i]);
        from = ++i;
    }
    out += QString::fromUtf8(bytes.sliced(from));
    return out;
}
}  // namespace

int folderPermissionsFor(int filePermissions)
{
    if (filePermissions < 0)
        return -1;
    int bits = 0700;
    for (const int shift : {3, 0}) {
        const int rw = (filePermissions >> shift) & 06;
        bits |= (rw | ((rw & 04) ? 01 : 0)) << shift;
    }
    return bits;
}

Result makeFolder(const QString &path, int permissions)
{
    const QByteArray name = QFile::encodeName(path);
    const QString inTheWay = QStringLiteral("a file of that name is in the way");
    auto failure = [](int error) { return Result{false, QString::fromLocal8Bit(std::strerror(error))}; };
    struct stat st {};
    bool made = false;
    if (lookAt(path, &st)) {
        if (!S_ISDIR(st.st_mode))
            return {false, inTheWay};
    } else if (::mkdir(name.constData(), permissions >= 0 ? 0700 : 0777) == 0) {
        made = true;
    } else if (errno != EEXIST) {
        return failure(errno);
    }
    // The bits are read and set on the folder opened, never through a link
    // (nor on what took the name meanwhile).
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOTDIR || errno == ELOOP ? Result{false, inTheWay} : failure(errno);
    Result r{true, {}};
    if (permissions >= 0) {
        if (::fstat(fd, &st) != 0) {
            r = failure(errno);
        } else {
            // Narrowing a folder that stood is as far as it goes: one of
            // another owner keeps its bits, and the files written into it
            // still get theirs.
            const mode_t was = st.st_mode & 07777;
            const mode_t want = made ? mode_t(permissions) : (was & mode_t(permissions));
            if (want != was && ::fchmod(fd, want) != 0 && made)
                r = failure(errno);
        }
    }
    ::close(fd);
    return r;
}

bool isUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int len = sequenceAt(p, i, n);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

QString fromWindows1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const char ch : bytes)
        *d++ = windows1252(static_cast<unsigned char>(ch));
    return out;
}

Result readBytes(const QString &path, QByteArray *bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {false, f.errorString()};
    *bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {false, f.errorString()};
    return {true, {}};
}

Result digestOf(const QString &path, QCryptographicHash::Algorithm algorithm, QByteArray *digest)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {false, f.errorString()};
    QCryptographicHash hash(algorithm);
    QByteArray part(1 << 20, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = f.read(part.data(), part.size())) > 0)
        hash.addData(QByteArrayView(part.constData(), n));
    if (n < 0)
        return {false, f.errorString()};
    *digest = hash.result();
    return {true, {}};
}

QString decode(const QByteArray &bytes, Encoding *encoding, qsizetype *strayBytes)
{
    Encoding found = Encoding::Utf8;
    qsizetype stray = 0;
    QString text;
    const QByteArrayView all(bytes);
    const QByteArrayView utf8Mark("\xEF\xBB\xBF"), leMark("\xFF\xFE"), beMark("\xFE\xFF");
    if (all.startsWith(leMark) || all.startsWith(beMark)) {
        found = all.startsWith(leMark) ? Encoding::Utf16LE : Encoding::Utf16BE;
        QStringDecoder utf16(found == Encoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = utf16.decode(all.sliced(2));
    } else {
        const bool marked = all.startsWith(utf8Mark);
        const QByteArrayView body = marked ? all.sliced(utf8Mark.size()) : all;
        const Utf8Count count = countUtf8(body);
        if (count.stray == 0) {
            text = QString::fromUtf8(body);
        } else if (marked || (count.multiByte > 0 && count.stray < count.multiByte)) {
            found = Encoding::Utf8WithStrayBytes;
            stray = count.stray;
            text = fromMixedUtf8(body);
        } else {
            found = Encoding::Windows1252;
            text = fromWindows1252(bytes);
        }
    }
    if (encoding)
        *encoding = found;
    if (strayBytes)
        *strayBytes = stray;
    return text;
}

Result read(const QString &path, QString *text, Encoding *encoding)
{
    QByteArray data;
    const Result r = readBytes(path, &data);
    if (!r.ok)
        return r;
    *text = decode(data, encoding);
    return {true, {}};
}

namespace {
// Writes what `produce` hands to `put`, part by part; put answers false at
// the first part the system refuses.
using Put = std::function<bool(QByteArrayView part)>;
using Produce = std::function<bool(const Put &put)>;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
}

// Writes all of part to fd, again after a signal or a short write; false
// with errno set when the system refuses.
bool writeAll(int fd, QByteArrayView part)
{
    const char *p = part.data();
    qsizetype left = part.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(qMin<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The temporary files of writes: ".<name>.vaxo-<process>-XXXXXX" beside
// the target, or ".<name>.vaxo-<process>-t<ms>-XXXXXX" with the time its
// text was taken. Hidden, never taken for the file itself or for a copy of
// it, and marked with the writing process, so that what a write cut short
// leaves behind can be told from a write under way.
const QRegularExpression &temporaryPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(.+)\\.vaxo-(\\d+)-(?:t(\\d{1,15})-)?[A-Za-z0-9]{6}$"));
    return pattern;
}

// A new file beside path, under a name of its own, made here and nowhere
// else (never through a link); -1 with errno set when none can be made.
// The usual bits of a new file (the umask applies).
int makeTemporary(const QString &path, QByteArray *name, const QDateTime &taken)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = QFile::encodeName(temporaryNameFor(path, taken));
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *name = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Makes sure the folder's entries (a rename into it) are on the disk. A
// folder this process may not open for reading, or a file system that does
// not sync folders, is passed over: nothing more can be done there.
int syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

// Puts the whole temporary file in the target's place: by a plain
// rename, or, for a file that others may write too, by an exchange that
// hands the replaced file to options.displaced.
struct Placed {
    bool ok = false;
    int errorNumber = 0;  // the system's, when error is empty
    QString error;
    bool keepTemporary = false;  // the temporary name holds the replaced file
};

bool cannotExchange(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

Placed renamed(const QByteArray &from, const QByteArray &to, const Options &options)
{
    if (options.lastLook) {
        const Result look = options.lastLook();
        if (!look.ok)
            return {false, 0, look.error};
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return {false, errno, {}};
    return {true, 0, {}};
}

Placed place(const QByteArray &temporary, const QString &path, const Options &options)
{
    const QByteArray target = QFile::encodeName(path);
    if (!options.displaced)
        return renamed(temporary, target, options);
    for (int round = 0; round < 4; ++round) {
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
            const QString displaced = QFile::decodeName(temporary);
            const Result looked = options.displaced(displaced);
            if (looked.ok) {
                // What the look left there (the replaced file, unless it
                // was moved away to be kept) goes.
                if (::unlink(temporary.constData()) != 0 && errno != ENOENT)
                    qWarning().noquote() << "the replaced file could not be removed:" << displaced;
                return {true, 0, {}};
            }
            // Back as it was: the target holds what it held.
            if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0)
                return {false, 0, looked.error};
            // It cannot go back: the new file stays in place, and the one it
            // replaced stays where it is now, named.
            return {false, 0,
                    looked.error
                        + QStringLiteral("; the file that stood there before is kept as \"%1\"").arg(displaced),
                    true};
        }
        const int error = errno;
        if (cannotExchange(error))
            return renamed(temporary, target, options);
        if (error != ENOENT || kindOf(path) != Kind::Missing)
            return {false, error, {}};
        // Nothing stands there: put in place only while nothing does.
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return {true, 0, {}};
        if (cannotExchange(errno))
            return renamed(temporary, target, options);
        if (errno != EEXIST)
            return {false, errno, {}};
        // Something came meanwhile: exchanged with it.
    }
    return {false, EBUSY, {}};
}

// What a write checks once its file is in place (`now`, looked at on the
// file written): that it holds every byte written; then its stamp is
// given and the folder synced, as the options ask.
Result confirmPlaced(const struct stat &now, qint64 written, const QString &path, const Options &options)
{
    if (!S_ISREG(now.st_mode) || qint64(now.st_size) != written)
        return {false,
                QStringLiteral("the file holds %1 bytes of the %2 written").arg(qint64(now.st_size)).arg(written),
                true};
    if (options.written)
        *options.written = stampFrom(now);
    if (options.syncFolder) {
        if (const int error = syncFolderOf(path))
            return {false, systemReason(error), true};
    }
    return {true, {}};
}

// A temporary file beside the target, made with the bits the options ask
// (the replaced file's owner kept where allowed) and holding every part
// produce gives; on a failure it is gone and fd is -1.
struct Made {
    int fd = -1;
    QByteArray name;
    qint64 written = 0;
    Result result;
};
Made writeTemporary(const QString &path, const Options &options, const Produce &produce)
{
    Made t;
    struct stat old {};
    const bool replaces = lookAt(path, &old);
    if (replaces && S_ISLNK(old.st_mode)) {
        t.result = {false, kLink};
        return t;
    }
    if (replaces && !S_ISREG(old.st_mode)) {
        t.result = {false, kNotRegular};
        return t;
    }
    t.fd = makeTemporary(path, &t.name, options.taken);
    if (t.fd < 0) {
        t.result = {false, systemReason(errno)};
        return t;
    }
    auto fail = [&](int error) {
        ::close(t.fd);
        t.fd = -1;
        ::unlink(t.name.constData());
        t.result = {false, systemReason(error)};
        return t;
    };
    const int bits = options.permissions >= 0 ? options.permissions : replaces ? int(old.st_mode & 07777) : -1;
    if (bits >= 0 && ::fchmod(t.fd, mode_t(bits)) != 0)
        return fail(errno);
    // The replaced file's owner stays its owner (only where allowed: a
    // process may not give its files away).
    if (replaces && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)!::fchown(t.fd, old.st_uid, old.st_gid);

    int writeErrno = 0;
    const bool complete = produce([&](QByteArrayView part) {
        if (!writeAll(t.fd, part)) {
            writeErrno = errno;
            return false;
        }
        if (options.digest)
            options.digest->addData(part);
        t.written += part.size();
        return true;
    });
    if (!complete)
        return fail(writeErrno);
    t.result = {true, {}};
    return t;
}

// The whole write: a temporary file beside the target, every part written,
// the file synced to the disk and closed, each step's error checked, then
// renamed over the target (and the folder synced when asked). Until the rename the
// target keeps every byte it had; any failure before it removes the
// temporary file.
Result writeParts(const QString &path, const Options &options, const Produce &produce)
{
    Made made = writeTemporary(path, options, produce);
    if (!made.result.ok)
        return made.result;
    int fd = made.fd;
    const QByteArray &temporary = made.name;
    const qint64 written = made.written;
    auto fail = [&](int error) -> Result {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return {false, systemReason(error)};
    };
    // A disk that fails late (a network share, a stick, a quota) says so
    // only here: at the sync, or at the close.
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(errno);
    // The written file, held open to read what it is once in place (its
    // stamp, whatever takes its name from then on).
    const int mine = ::open(temporary.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (mine < 0)
        return fail(errno);
    struct Holder {
        int fd;
        ~Holder() { (void)::close(fd); }
    } held{mine};
    if (options.beforePlace)
        options.beforePlace();
    const Placed placed = place(temporary, path, options);
    if (!placed.ok) {
        if (!placed.keepTemporary)
            ::unlink(temporary.constData());
        return {false, placed.error.isEmpty() ? systemReason(placed.errorNumber) : placed.error};
    }

    struct stat now {};
    if (::fstat(mine, &now) != 0)
        return {false, systemReason(errno), true};
    return confirmPlaced(now, written, path, options);
}
}  // namespace

Result writeBytes(const QString &path, const QByteArray &data, const Options &options)
{
    return writeParts(path, options, [&data](const Put &put) { return put(data); });
}

Result writeByteParts(const QString &path, const std::function<bool(const PutBytes &put)> &produce,
                      const Options &options)
{
    return writeParts(path, options, produce);
}

namespace {
// A text's parts as UTF-8, a part at a time. The encoder carries a pair of
// surrogates cut by a part's end over to the next part.
Produce utf8Parts(const std::function<bool(const PutText &put)> &produce)
{
    return [&produce](const Put &put) {
        QStringEncoder utf8(QStringEncoder::Utf8);
        return produce([&](QStringView text) {
            constexpr qsizetype kPart = 1 << 20;
            for (qsizetype at = 0; at < text.size(); at += kPart) {
                const QByteArray part = utf8.encode(text.mid(at, kPart));
                if (!put(part))
                    return false;
            }
            return true;
        });
    };
}
}  // namespace

Result writeText(const QString &path, const std::function<bool(const PutText &put)> &produce, const Options &options)
{
    return writeParts(path, options, utf8Parts(produce));
}

Aside writeAside(const QString &path, const std::function<bool(const PutText &put)> &produce, int permissions,
                 const QDateTime &taken)
{
    Options options;
    options.permissions = permissions;
    options.taken = taken;
    Made made = writeTemporary(path, options, utf8Parts(produce));
    Aside aside;
    aside.m_result = made.result;
    aside.m_fd = made.fd;
    aside.m_temporary = made.name;
    aside.m_written = made.written;
    return aside;
}

Aside::Aside(Aside &&other) noexcept
{
    *this = std::move(other);
}

Aside &Aside::operator=(Aside &&other) noexcept
{
    if (this != &other) {
        drop();
        m_fd = std::exchange(other.m_fd, -1);
        m_temporary = std::exchange(other.m_temporary, {});
        m_written = other.m_written;
        m_synced = other.m_synced;
        m_path = std::exchange(other.m_path, {});
        m_result = other.m_result;
    }
    return *this;
}

Aside::~Aside()
{
    drop();
}

void Aside::drop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // Never put in place: it goes.
    if (m_path.isEmpty() && !m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

QString Aside::place(const std::function<QString(int n)> &nameFor, const QString &replaces)
{
    if (!m_result.ok || !m_path.isEmpty())
        return m_path;
    for (int n = 1; n <= 999; ++n) {
        const QString to = nameFor(n);
        const QByteArray target = QFile::encodeName(to);
        if (to == replaces) {
            const Kind kind = kindOf(to);
            if (kind == Kind::Link || kind == Kind::Other) {
                m_result = {false, kind == Kind::Link ? kLink : kNotRegular};
                return {};
            }
            if (kind == Kind::Regular) {
                if (::rename(m_temporary.constData(), target.constData()) != 0) {
                    m_result = {false, systemReason(errno)};
                    return {};
                }
                m_path = to;
                return m_path;
            }
        }
        if (::renameat2(AT_FDCWD, m_temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
            m_path = to;
            return m_path;
        }
        if (errno == EEXIST) {
            if (n > 1 && nameFor(n - 1) == to)
                break;
            continue;
        }
        // A file system without the flag: a plain rename while nothing
        // stands there.
        if ((errno == EINVAL || errno == ENOSYS) && kindOf(to) == Kind::Missing
            && ::rename(m_temporary.constData(), target.constData()) == 0) {
            m_path = to;
            return m_path;
        }
        m_result = {false, systemReason(errno)};
        return {};
    }
    m_result = {false, QStringLiteral("every name for the file is taken")};
    return {};
}

QString Aside::temporary() const
{
    return m_path.isEmpty() ? QFile::decodeName(m_temporary) : QString();
}

Result Aside::sync()
{
    if (!m_result.ok || m_fd < 0 || m_synced)
        return m_result;
    // A disk that fails late says so here.
    if (::fsync(m_fd) != 0)
        m_result = {false, systemReason(errno)};
    else
        m_synced = true;
    return m_result;
}

Result Aside::settle()
{
    if (!m_result.ok || m_path.isEmpty() || m_fd < 0)
        return m_result;
    // Synced before it was placed (a caller that skipped it: now, late).
    int error = m_synced || ::fsync(m_fd) == 0 ? 0 : errno;
    struct stat now {};
    if (!error && ::fstat(m_fd, &now) != 0)
        error = errno;
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && !error && errno != EINTR)
        error = errno;
    if (error)
        m_result = {false, systemReason(error), true};
    else
        m_result = confirmPlaced(now, m_written, m_path, {.syncFolder = true});
    return m_result;
}

Result removeFile(const QString &path)
{
    const Kind kind = kindOf(path);
    if (kind == Kind::Missing)
        return {true, {}};
    if (kind != Kind::Regular)
        return {false, kind == Kind::Link ? kLink : kNotRegular};
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return {false, systemReason(errno)};
    if (const int error = syncFolderOf(path))
        return {false, systemReason(error)};
    return {true, {}};
}

Result syncFolder(const QString &path)
{
    if (const int error = syncFolderOf(path))
        return {false, systemReason(error)};
    return {true, {}};
}

Result write(const QString &path, const QString &text, const Options &options)
{
    // A whole book page is never held twice, as text and as UTF-8.
    return writeText(path, [&text](const PutText &put) { return put(text); }, options);
}

bool isTemporaryName(const QString &name)
{
    return temporaryPattern().match(name).hasMatch();
}

QString temporaryNameFor(const QString &path, const QDateTime &taken)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QFileInfo target(path);
    QString name = target.path() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".vaxo-")
                   + QString::number(qint64(::getpid())) + u'-';
    if (taken.isValid() && taken.toMSecsSinceEpoch() >= 0)
        name += u't' + QString::number(taken.toMSecsSinceEpoch()) + u'-';
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return name;
}

namespace {
// When the process of that number started, in seconds since the epoch (-1
// when unknown).
qint64 processStart(qint64 pid)
{
    QFile statFile(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile bootFile(QStringLiteral("/proc/stat"));
    if (!statFile.open(QIODevice::ReadOnly) || !bootFile.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's name, which ends with the last ")":
    // the start is the 22nd field of the line, the 20th after it.
    const QByteArray stat = statFile.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const qint64 ticks = fields[19].toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return -1;
    for (const QByteArray &line : bootFile.readAll().split('\n')) {
        if (line.startsWith("btime "))
            return line.mid(6).trimmed().toLongLong() + ticks / perSecond;
    }
    return -1;
}
}  // namespace

Temporary temporaryOf(const QString &name, const QString &folder)
{
    const QRegularExpressionMatch m = temporaryPattern().match(name);
    if (!m.hasMatch())
        return {};
    const qint64 pid = m.captured(2).toLongLong();
    // A write under way (this process's, or another's that still runs)
    // is alive.
    bool running = pid <= 0 || pid == qint64(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
    if (running && pid > 0 && !folder.isEmpty()) {
        // A process that started after the file's last write did not write
        // it (a second of slack for the clocks' steps); this process too
        // (a run before it had the same number).
        struct stat st {};
        const qint64 started = processStart(pid);
        if (started >= 0 && ::lstat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) == 0
            && started > qint64(st.st_mtim.tv_sec) + 2)
            running = false;
    }
    QDateTime taken;
    if (m.hasCaptured(3))
        taken = QDateTime::fromMSecsSinceEpoch(m.captured(3).toLongLong());
    return {true, m.captured(1), running, taken};
}

QStringList removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &spared)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const Temporary t = temporaryOf(name, folder);
        if (!t.ours || t.running || (spared && spared(t.target)))
            continue;
        const QString path = dir.filePath(name);
        if (kindOf(path) == Kind::Regular && QFile::remove(path))
            removed << name;
    }
    return removed;
}

Result appendLine(const QString &path, const QString &line, const QString &eol, const Options &options)
{
    QString old;
    if (kindOf(path) != Kind::Missing) {
        const Result r = read(path, &old);
        if (!r.ok)
            return r;
    }
    return write(path, old + line + eol, options);
}

Result moveInPlace(const QString &from, const QString &to)
{
    struct stat there {};
    if (lookAt(to, &there) && S_ISLNK(there.st_mode))
        return {false, kLink};
    if (lookAt(to, &there) && !S_ISREG(there.st_mode))
        return {false, kNotRegular};
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return {false, systemReason(errno)};
    if (const int error = syncFolderOf(to))
        return {false, systemReason(error), true};
    return {true, {}};
}

}  // namespace textfile
