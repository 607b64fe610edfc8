/*
 * Searches four places for the working folder and folds each distinct copy it finds into a place
 * mask, which a switch turns into a chosen copy, a message, or both. profileText then reads only
 * chosen and profileGetsPath from that result.
 */
#include "app/workingfolder.h"


#include <QFileInfo>

namespace startup {

FolderSearch findWorkingFolder(const FolderItem &desktop, const FolderItem &currentDir,
                               const FolderItem &documents, const FolderItem &home)
{
    struct Place {
        FolderItem copy;
        int bit;
    };
    // Ranked places first, the current directory last, so that a folder
    // reached from two places counts for the ranked one.
    const Place places[] = {{desktop.exists() ? desktop.child(kWorkingFolderName) : FolderItem(), 4},
                            {documents.exists() ? documents.child(kWorkingFolderName) : FolderItem(), 2},
                            {home.exists() ? home.child(kWorkingFolderName) : FolderItem(), 1},
                            {currentDir.exists() ? currentDir.child(kWorkingFolderName) : FolderItem(), 8}};
    FolderSearch r;
    QStringList seen;
    // Indexed by the bit value itself (1, 2, 4 or 8), so the single-bit cases of the mask can read
    // their copy directly.
    FolderItem byBit[16];
    for (const Place &p : places) {
        if (!p.copy.exists())
            continue;
        const QString canon = QFileInfo(p.copy.nativePath()).canonicalFilePath();
        // Canonical paths resolve links and relative parts, so one folder reached both from the
        // Desktop and from the current directory is kept only for the earlier, ranked place.
        if (seen.contains(canon))
            continue;
        seen << canon;
        r.mask |= p.bit;
        byBit[p.bit] = p.copy;
    }
    // For example, Desktop and Documents give 6 and the Desktop copy. Home and Documents give 3:
    // no copy and a message. The current directory plus Desktop gives 12, which takes the default
    // case.
    switch (r.mask) {
    case 0:
        r.message = kNoFolderMessage;
        break;
    case 1:
    case 2:
    case 4:
        r.chosen = byBit[r.mask];
        r.profileGetsPath = true;
        break;
    case 6:
        r.chosen = byBit[4];
        r.profileGetsPath = true;
        break;
    case 3:
    case 5:
    case 7:
        r.message = kAmbiguousMessage;
        break;
    case 8:
        r.chosen = byBit[8];
        break;
    default:  // the current directory and at least one other
        r.message = kSeveralMessage;
        r.chosen = byBit[8];
        break;
    }
    return r;
}

QString profileText(const FolderSearch &search, const QString &eol)
{
    QString out = QStringLiteral("i am the profile text.") + eol;
    if (search.profileGetsPath)
        out += eol + search.chosen.nativePath() + eol + eol;
    return out;
}

}  // namespace startup
