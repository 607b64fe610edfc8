#include "kits/safefile.h"

#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

namespace {

bool isInside(const QString &path, const QString &folder)
{
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.size() > prefix.size() && path.startsWith(prefix);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString megabytes(qint64 bytes)
{
    return bytes >= (qint64(1) << 20) ? QStringLiteral("%1 MB").arg(bytes >> 20)
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

// The descriptor of path opened for reading, when it is a regular file of
// at most cap bytes (cap < 0: any size); -1 with *error set otherwise.
int openChecked(const QString &path, qint64 cap, QString *error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("no file named");
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Looked at before it is opened: opening a device can have effects of
    // its own.
    if (::stat(native.constData(), &st) != 0) {
        *error = systemError(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = QStringLiteral("not a regular file");
        return -1;
    }
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = systemError(errno);
        return -1;
    }
    // What was opened, which may not be what was looked at.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("not a regular file");
        return -1;
    }
    if (cap >= 0 && st.st_size > cap) {
        ::close(fd);
        *error = QStringLiteral("larger than %1").arg(megabytes(cap));
        return -1;
    }
    return fd;
}

}  // namespace

FolderItem pictureIn(const FolderItem &imagesFolder, const QString &name)
{
    if (imagesFolder.isNone() || name.isEmpty())
        return {};
    // ".." parts are taken away by the item's clean path.
    const FolderItem item = imagesFolder.child(name);
    if (!isInside(item.nativePath(), imagesFolder.nativePath()))
        return {};
    // Links, of the item or of any folder on its way, are followed: where
    // it really is must be inside where the folder really is.
    const QString realItem = QFileInfo(item.nativePath()).canonicalFilePath();
    if (realItem.isEmpty())
        return item;  // nothing there (or a link to nothing): a missing picture
    const QString realFolder = QFileInfo(imagesFolder.nativePath()).canonicalFilePath();
    if (realFolder.isEmpty() || !isInside(realItem, realFolder))
        return {};
    return item;
}

bool isRegularFile(const QString &path)
{
    QString error;
    const int fd = openChecked(path, -1, &error);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

Opened openRegular(const QString &path, qint64 cap)
{
    Opened result;
    const int fd = openChecked(path, cap, &result.error);
    if (fd < 0)
        return result;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        result.error = file->errorString();
        ::close(fd);
        return result;
    }
    result.file = std::move(file);
    return result;
}

Read readRegular(const QString &path, qint64 cap)
{
    Read result;
    Opened opened = openRegular(path, cap);
    if (!opened.file) {
        result.error = opened.error;
        return result;
    }
    QFile &file = *opened.file;
    // Room for the size the file had, and one byte more to see it grew;
    // it grows further only while it stays within the cap.
    qint64 room = std::min(file.size(), cap) + 1;
    QByteArray bytes(room, Qt::Uninitialized);
    qint64 n = 0;
    for (;;) {
        if (n == room) {
            if (room > cap)
                break;
            room = std::min(room * 2, cap + 1);
            bytes.resize(room);
        }
        const qint64 got = file.read(bytes.data() + n, room - n);
        if (got < 0) {
            result.error = file.errorString();
            return result;
        }
        if (got == 0)
            break;
        n += got;
    }
    if (n > cap) {
        result.error = QStringLiteral("larger than %1").arg(megabytes(cap));
        return result;
    }
    bytes.resize(n);
    result.ok = true;
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace safefile
