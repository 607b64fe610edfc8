/*
 * Finds "vaxo-temp.txt" in the private temporary folder, writes one fixed line to it, and checks
 * for or deletes it.
 */
#include "app/tempfile.h"

#include "kits/places.h"
#include "kits/textfile.h"

#include <QDebug>
#include <QFile>

namespace tempfile {

static FolderItem item()
{
    const FolderItem tmp = Places::temporary();
    // With no temporary folder the item is none, so write answers false without trying.
    return tmp.isNone() ? FolderItem() : tmp.child(QStringLiteral("vaxo-temp.txt"));
}

bool folderExists()
{
    return Places::temporary().exists();
}

bool exists()
{
    return item().exists();
}

bool write(const QString &eol)
{
    const FolderItem f = item();
    if (f.isNone())
        return false;
    const auto r = textfile::write(
        f.nativePath(), QStringLiteral("fee fi fo fum, i smell the blood of an englishmun.") + eol);
    // A failed write is only logged; the caller learns of it from the false it gets back.
    if (!r.ok)
        qDebug() << "temporary file not written:" << r.error;
    return r.ok;
}

void remove()
{
    const FolderItem f = item();
    if (f.exists())
        QFile::remove(f.nativePath());
}

}  // namespace tempfile
