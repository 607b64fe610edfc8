// What a run ended from outside keeps: the edits not saved yet, in a dated
// "-recovered" copy (beside the book, or wherever one can still be
// written), and a note that lets the next start tell the author where they
// are.

#include "app/recoverycopies.h"
#include "app/startoffer.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "window/window1.h"

#include <QDir>

QString Window1::writeRecoveryCopy()
{
    return m_session->keepUnsaved();
}

void Window1::tellRecoveredCopies()
{
    BookFile::Names names = bookNames();
    if (gvaf.isNone() || !gvaf.exists())
        names.folder.clear();
    const StartOffer offer =
        StartOffer::look({names, Places::preferences().nativePath(), std::exchange(m_leftTexts, {})});
    if (!offer.words().isEmpty())
        Prompts::message(offer.words());
}
