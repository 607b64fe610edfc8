/*
 * Builds the six accepted file kinds once and matches a dropped path against a list of kind names.
 * takes splits the list on ";", looks up each trimmed name without regard to letter case, and
 * skips unknown names. It answers true at the first kind that fits.
 */
#include "dialogs/filetypes.h"

#include <QStringList>

namespace {
FileType kind(const char *name, const char *extensions, const char *macType, const char *macCreator)
{
    FileType t;
    t.Name = QString::fromLatin1(name);
    t.Extensions = QString::fromLatin1(extensions);
    t.MacType = QString::fromLatin1(macType);
    t.MacCreator = QString::fromLatin1(macCreator);
    return t;
}
}  // namespace

FileTypes1::FileTypes1()
    : pText(kind("text/plain", ".qxm", "TEXT", "????"))
    , pSpecialFolder(kind("special/folder", "", "fold", "MACS"))
    , pAny(kind("special/any", "", "????", "????"))
    , pJpeg(kind("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw"))
    , pPng(kind("image/png", ".png", "PNGf", "ogle"))
    , pImageGif(kind("image/gif", ".gif", "GIFf", "prvw"))
{
}

const FileTypes1 &FileTypes1::instance()
{
    static const FileTypes1 set;
    return set;
}

QString FileTypes1::All()
{
    return QStringLiteral("text/plain;special/folder;special/any;image/jpeg;image/png;image/gif;");
}

const FileType *FileTypes1::byName(const QString &name) const
{
    for (const FileType *t : {&pText, &pSpecialFolder, &pAny, &pJpeg, &pPng, &pImageGif}) {
        if (t->Name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

bool FileTypes1::takes(const QString &kinds, const QString &path, bool isFolder) const
{
    if (path.isEmpty())
        return false;
    for (const QString &name : kinds.split(u';', Qt::SkipEmptyParts)) {
        const FileType *t = byName(name.trimmed());
        if (!t)
            continue;
        // special/any takes files only. A folder is taken only when special/folder is listed.
        if (t == &pAny && !isFolder)
            return true;
        if (t == &pSpecialFolder && isFolder)
            return true;
        // A folder never goes through the extension test.
        if (isFolder)
            continue;
        // For example, "photo.JPG" with kinds "image/jpeg;" ends in ".jpg" when case is ignored,
        // so it is taken.
        for (const QString &ext : t->Extensions.split(u';', Qt::SkipEmptyParts)) {
            if (path.endsWith(ext, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}
