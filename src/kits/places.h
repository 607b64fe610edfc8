#pragma once
// Special folders of the platform.

#include "kits/folderitem.h"

namespace Places {
FolderItem desktop();
FolderItem documents();
FolderItem home();
// A private per-user folder (mode 0700) for temporary files; none when no
// such folder can be made safely.
FolderItem temporary();
FolderItem preferences();
FolderItem currentDirectory();
// The program's own resources (a Qt resource folder).
FolderItem resources();
}  // namespace Places
