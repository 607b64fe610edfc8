#pragma once
// The book's folder on the Desktop of the test's home, made empty, and its
// names there: the place the recovery tests keep their books and copies.
// Header only: the ThreadSanitizer build links no test support.

#include "app/bookfile.h"

#include <QDir>
#include <QString>

namespace bookplace {

struct Place {
    QString home, folder, desktop, notes;
    BookFile::Names names;
};

inline Place fresh()
{
    Place p;
    p.home = qEnvironmentVariable("HOME");
    p.desktop = p.home + "/Desktop";
    p.folder = p.desktop + "/vaxo-folder";
    p.notes = p.home + "/.config";
    p.names = {p.folder, "howto", "v0.40"};
    QDir(p.desktop).removeRecursively();
    QDir(p.notes).removeRecursively();
    QDir().mkpath(p.folder);
    QDir().mkpath(p.notes);
    return p;
}

}  // namespace bookplace
