// What a run ended from outside keeps: the edits not saved yet, in a dated
// "-recovered" copy (beside the book, or wherever one can still be
// written), and a note that lets the next start tell the author where they
// are.

#include "app/recoverycopies.h"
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
    const bool folder = !gvaf.isNone() && gvaf.exists();
    const QString message =
        RecoveryCopies::offered(folder ? gvaf.nativePath() : QString(), Places::preferences().nativePath(),
                                std::exchange(m_cutShort, {}), folder ? bookNames().book() : QString());
    if (!message.isEmpty())
        Prompts::message(message);
}
