#pragma once
// Reading files that come from outside: pictures, covers and other files
// that a book or a folder names. Only regular files are read, and never
// more than a cap:
// - a name is looked at first and opened only when it names a regular
//   file; it is opened without blocking (a FIFO swapped in meanwhile can't
//   hold the open) and checked again on the opened file, so what is read
//   is what was checked;
// - a file larger than the cap is refused, and no read goes past the cap
//   (a file that grows while it is read is refused as well);
// - a picture name is confined to the images folder: a name whose path,
//   with its ".." parts and its links resolved, leaves the folder names no
//   picture. Links that stay inside the folder are followed.
//
//     const FolderItem picture = safefile::pictureIn(imagesFolder, name);
//     if (picture.isNone() || !picture.exists())
//         ... a missing picture ...
//     safefile::Opened f = safefile::openRegular(picture.nativePath(), safefile::kPictureCap);
//     if (!f.file) ... f.error says why ...
//     QImageReader reader(f.file.get());   // reads the header only
//
//     const safefile::Read r = safefile::readRegular(path, safefile::kPictureCap);
//     if (!r.ok) ... r.error ...; else use r.bytes

#include "kits/folderitem.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace safefile {

// Pictures and covers are read up to this size.
inline constexpr qint64 kPictureCap = qint64(64) << 20;

// The item `name` names inside imagesFolder, with ".." parts taken away;
// none when the name is empty, imagesFolder is none, or the name leaves the
// folder: with "..", or through a link (of the folder's entries or of the
// name's own folders) that resolves outside it. A name inside the folder
// that names nothing yet is returned (it is a missing picture, not a
// refused one). The folder itself is no picture.
FolderItem pictureIn(const FolderItem &imagesFolder, const QString &name);

// True when path (links followed) is a regular file; a FIFO, a device, a
// folder or a socket is not. Never blocks.
bool isRegularFile(const QString &path);

// A regular file opened for reading, no larger than the cap when opened.
struct Opened {
    std::unique_ptr<QFile> file;  // open read-only; null when refused
    QString error;                // why it was refused; empty when opened
};
Opened openRegular(const QString &path, qint64 cap);

// The bytes of a regular file of at most cap bytes.
struct Read {
    bool ok = false;
    QByteArray bytes;
    QString error;  // empty when ok
};
Read readRegular(const QString &path, qint64 cap);

}  // namespace safefile
