/*
 * Maps the platform's folders to FolderItems, giving none where Qt has no writable location.
 * temporary() makes a per-user folder under the temp location and uses it only after checking that
 * it is a real directory owned by this user, narrowing its bits to 0700 when needed.
 */
#include "kits/places.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace Places {

static FolderItem location(QStandardPaths::StandardLocation loc)
{
    const QString p = QStandardPaths::writableLocation(loc);
    return p.isEmpty() ? FolderItem() : FolderItem(p);
}

FolderItem desktop() { return location(QStandardPaths::DesktopLocation); }
FolderItem documents() { return location(QStandardPaths::DocumentsLocation); }
FolderItem home() { return location(QStandardPaths::HomeLocation); }
FolderItem preferences() { return location(QStandardPaths::GenericConfigLocation); }
FolderItem currentDirectory() { return FolderItem(QDir::currentPath()); }
FolderItem resources() { return FolderItem(QStringLiteral(":/resources")); }

FolderItem temporary()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty())
        return {};
    // One folder per user id: uid 1000 gives "<temp>/vaxo-1000".
    const QString path = base + QStringLiteral("/vaxo-") + QString::number(getuid());
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Only a real folder of ours, closed to others, is used.
    struct stat st {};
    // lstat does not follow links, so a link under this name fails the directory test instead of
    // being followed.
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    if ((st.st_mode & 0077) != 0 && chmod(native.constData(), 0700) != 0)
        return {};
    return FolderItem(path);
}

}  // namespace Places
