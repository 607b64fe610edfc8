// What a run ended from outside keeps: the edits not saved yet, in a dated
// "-recovered" copy (beside the book, or wherever one can still be
// written), and a note that lets the next start tell the author where they
// are.

#include "kits/places.h"
#include "kits/prompts.h"
#include "window/window1.h"

#include <QDir>

QStringList Window1::recoveryPlaces() const
{
    // Where the working folder is gone or cannot be written: the Desktop,
    // the home folder, then the system's temporary folder. The next start
    // reads the note in the preferences folder for copies that are not
    // beside the book.
    QStringList elsewhere;
    for (const FolderItem &place : {Places::desktop(), Places::home()}) {
        if (!place.isNone())
            elsewhere << place.nativePath();
    }
    elsewhere << QDir::tempPath();
    return elsewhere;
}

QString Window1::writeRecoveryCopy()
{
    return m_session->keepUnsaved();
}

void Window1::tellRecoveredCopies()
{
    const QString message = BookFile::recovered(gvaf.isNone() || !gvaf.exists() ? QString() : gvaf.nativePath(),
                                                 Places::preferences().nativePath());
    if (!message.isEmpty())
        Prompts::message(message);
}
