#pragma once
// The working-folder search at start-up, over values: where "vaxo-folder"
// is, which copy to use, and what the profile file says.

#include "kits/folderitem.h"

#include <QString>
#include <QStringList>

namespace startup {

inline const QString kWorkingFolderName = QStringLiteral("vaxo-folder");
inline const QString kNoFolderMessage =
    QStringLiteral("couldn't find any vaxo-folder in any of the usual places...");
inline const QString kAmbiguousMessage = QStringLiteral(
    "you have folders named 'vaxo-folder' in multiple locations. this is not a good idea. you "
    "should rename the ones you're not using to something else, to avoid confusing yourself, and "
    "this app. for now, i don't know which one to use...");
inline const QString kSeveralMessage = QStringLiteral(
    "you have folders named 'vaxo-folder' in multiple locations. this is not a good idea. you "
    "should rename the ones you're not using to something else, to avoid confusing yourself, and "
    "this app. for now, i'm using the one on the desktop.");

struct FolderSearch {
    int mask = 0;           // 1 home, 2 Documents, 4 Desktop, 8 current directory
    FolderItem chosen;      // none when start-up must stop
    QString message;        // the message box to show first, empty for none
    bool profileGetsPath = false;
};

// Looks for "vaxo-folder" in the four places. One folder reached from two
// places counts once: for the place other than the current directory, and
// among the others for the higher-ranked (Desktop, then Documents, then home).
FolderSearch findWorkingFolder(const FolderItem &desktop, const FolderItem &currentDir,
                               const FolderItem &documents, const FolderItem &home);

// The profile file's content for a search result.
QString profileText(const FolderSearch &search, const QString &eol);

}  // namespace startup
