#pragma once
// What writes cut short (a kill -9, a power cut) left in the folders a
// start looks at (the working folder, the Desktop, the output folders),
// tidied at that start. Stateless: it looks at the folders and the book's
// names, and at nothing a run keeps.
//
// The hidden temporary files and folders that this program names as its
// own (".<name>.vaxo-<process>-XXXXXX") of processes no longer running go
// (but those of the author's text, below), and never anything else. A
// whole hidden folder is put back where its folder is gone, and kept where
// the folder that stands lacks anything it holds (kits/wholefolder.h).
//
// A temporary file of the author's text (a save's book file or dated copy,
// a recovery copy: a ".qxm") stays where it stands: this book's is handed
// to the start's offer (StartOffer), which decides what becomes of it;
// another book's is left as it is.
//
//     const leftovers::Found found = leftovers::tidy({folder, desktop}, names);
//     if (!found.told.isEmpty()) show(found.told);
//     show(StartOffer::look({names, notes, found.texts}).words());

#include "app/bookfileowner.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace leftovers {

struct Found {
    QStringList removed;  // the paths removed
    QStringList texts;    // this book's text in temporary files of runs gone, for the start's offer
    QString told;         // what was put back or kept of the Output runs' folders
};
Found tidy(const QStringList &folders, const BookFile::Names &names = {});

}  // namespace leftovers
