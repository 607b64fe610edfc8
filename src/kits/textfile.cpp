#include "kits/textfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

#include <functional>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {

namespace {

// The reason of a failed step: the system's own words for the error the
// step met (errno as it stood right after it), else the device's text.
QString reason(const QFileDevice &f, int savedErrno)
{
    if (savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    const QString why = f.errorString();
    return why.isEmpty() ? QStringLiteral("the file could not be written") : why;
}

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

int permissionsOf(const QString &path)
{
    struct stat st {};
    if (!lookAt(path, &st) || !S_ISREG(st.st_mode))
        return -1;
    return int(st.st_mode & 07777);
}

bool isUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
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
            return false;
        }
        if (i + more >= n)
            return false;
        if (p[i + 1] < lowest || p[i + 1] > highest)
            return false;
        for (int k = 2; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += more + 1;
    }
    return true;
}

QString fromWindows1252(const QByteArray &bytes)
{
    // 0x80 to 0x9F; the rest of the code page is Latin-1.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        *d++ = (c >= 0x80 && c <= 0x9F) ? QChar(high[c - 0x80]) : QChar(c);
    }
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

QString decode(const QByteArray &bytes, Encoding *encoding)
{
    const bool utf8 = isUtf8(bytes);
    if (encoding)
        *encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
    if (!utf8)
        return fromWindows1252(bytes);
    const QByteArrayView bom("\xEF\xBB\xBF");
    return QString::fromUtf8(bytes.startsWith(bom) ? QByteArrayView(bytes).sliced(bom.size()) : QByteArrayView(bytes));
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

Result writeParts(const QString &path, const Options &options, const Produce &produce)
{
    struct stat old {};
    const bool replaces = lookAt(path, &old);
    if (replaces && S_ISLNK(old.st_mode))
        return {false, kLink};
    if (replaces && !S_ISREG(old.st_mode))
        return {false, kNotRegular};

    // Unbuffered: every byte reaches the system in write(), where its error
    // is seen; a buffered tail would be flushed inside commit(), which does
    // not report a failure there.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, f.errorString()};
    auto fail = [&f](int savedErrno) -> Result {
        const QString why = reason(f, savedErrno);
        f.cancelWriting();
        return {false, why};
    };

    const int fd = f.handle();
    const int bits = options.permissions >= 0 ? options.permissions : replaces ? int(old.st_mode & 07777) : -1;
    if (bits >= 0 && ::fchmod(fd, mode_t(bits)) != 0)
        return fail(errno);
    // The replaced file's owner stays its owner (only where allowed: a
    // process may not give its files away).
    if (replaces && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)!::fchown(fd, old.st_uid, old.st_gid);

    qint64 written = 0;
    int writeErrno = 0;
    const bool complete = produce([&](QByteArrayView part) {
        errno = 0;
        if (f.write(part.data(), part.size()) != part.size()) {
            writeErrno = errno;
            return false;
        }
        written += part.size();
        return true;
    });
    if (!complete)
        return fail(writeErrno);
    errno = 0;
    if (!f.flush())
        return fail(errno);
    errno = 0;
    if (!f.commit())
        return {false, reason(f, errno)};

    struct stat now {};
    if (!lookAt(path, &now))
        return {false, QString::fromLocal8Bit(std::strerror(errno))};
    if (!S_ISREG(now.st_mode) || qint64(now.st_size) != written)
        return {false, QStringLiteral("the file holds %1 bytes of the %2 written").arg(qint64(now.st_size)).arg(written)};
    return {true, {}};
}
}  // namespace

Result writeBytes(const QString &path, const QByteArray &data, const Options &options)
{
    return writeParts(path, options, [&data](const Put &put) { return put(data); });
}

Result writeText(const QString &path, const std::function<bool(const PutText &put)> &produce, const Options &options)
{
    // UTF-8 a part at a time. The encoder carries a pair of surrogates cut
    // by a part's end over to the next part.
    return writeParts(path, options, [&produce](const Put &put) {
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
    });
}

Result write(const QString &path, const QString &text, const Options &options)
{
    // A whole book page is never held twice, as text and as UTF-8.
    return writeText(path, [&text](const PutText &put) { return put(text); }, options);
}

Result appendLine(const QString &path, const QString &line, const QString &eol)
{
    QString old;
    if (kindOf(path) != Kind::Missing) {
        const Result r = read(path, &old);
        if (!r.ok)
            return r;
    }
    return write(path, old + line + eol);
}

}  // namespace textfile
