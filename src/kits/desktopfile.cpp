/*
 * Writes a named text file into the Desktop folder through textfile::write, logging why and
 * returning false when it cannot.
 */
#include "kits/desktopfile.h"

#include "kits/places.h"
#include "kits/textfile.h"

#include <QDebug>

bool writeDesktopFile(const QString &name, const QString &text)
{
    const FolderItem file = Places::desktop().child(name);
    // Without a Desktop folder the write is never tried.
    if (file.isNone()) {
        qWarning().noquote() << name << "not written: no Desktop folder";
        return false;
    }
    const textfile::Result written = textfile::write(file.nativePath(), text);
    if (!written.ok)
        qWarning().noquote() << name << "not written:" << written.error;
    return written.ok;
}
