#pragma once
// What writes cut short (a kill -9, a power cut) left in the folders a
// start looks at (the working folder, the Desktop, the output folders),
// tidied at that start. Stateless: it looks at the folders and the book's
// names, and at nothing a run keeps.
//
// The hidden temporary files and folders that this program names as its
// own (".<name>.vaxo-<process>-XXXXXX") of processes no longer running go,
// and never anything else. A whole hidden folder is put back where its
// folder is gone, and kept where the folder that stands lacks anything it
// holds (kits/wholefolder.h).
//
// A temporary file of the author's text (a save's book file or dated copy,
// a recovery copy: a ".qxm") may hold the newest text: it goes only when
// it is empty or holds what the book named by `names` holds (or a recovery
// copy that the next start names, or one kept here already); a save's book
// file whose dated copy holds the same text goes too, and that dated copy
// is offered (one text, one file). Any other is kept beside where it
// stands under a dated name of its own (dated when its text was taken, as
// its temporary name says; when it was last written where the name says
// nothing), "-recovered" when it was written to its end and "-cut-short"
// when not, and offered with the recovery copies.
//
//     const leftovers::Found found = leftovers::tidy({folder, desktop}, names);
//     if (!found.told.isEmpty()) show(found.told);
//     show(RecoveryCopies::offered(folder, notes, found.offered, names.book()));

#include "app/bookfile.h"
#include "app/bookfileowner.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace leftovers {

struct Found {
    QStringList removed;                // the paths removed
    QStringList kept;                   // the author's text kept, under the names it has now
    QList<bookfile::Offered> offered;   // the same, for the start's offer
    QString told;                       // what was put back or kept of the Output runs' folders
};
Found tidy(const QStringList &folders, const BookFile::Names &names = {});

}  // namespace leftovers
