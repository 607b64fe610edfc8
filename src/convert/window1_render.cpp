// The background render and its hand-over to the previews, the
// cross-check of its rows against the block table in the twin list (the
// book preview runs them; these are the window's names for its steps), and
// the handlers that keep the two lists side by side.

#include "qxm/blocktable.h"
#include "qxm/render.h"
#include "qxm/rendercheck.h"
#include "kits/desktopfile.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "window/window1.h"


render::Input Window1::renderInput(const QString &text)
{
    render::Input in;
    in.text = text;
    in.eol = geol;
    in.pageTemplate = gta2text;
    in.workingFolder = gvaf;
    in.imagesFolder = gimagesfolder;
    in.desktop = Places::desktop();
    return in;
}

void Window1::timerghall_Action(ModeTimer *)
{
    m_session->crossCheck();
}

void Window1::lbcc_Change(ListBox *)
{
    lbc->setScrollPosition(lbcc->scrollPosition());
}

void Window1::lbc_Change(ListBox *)
{
    lbcc->setScrollPosition(lbc->scrollPosition());
}

bool Window1::lbcc_MouseWheel(ListBox *, int, int, int, int)
{
    speak(QStringLiteral("wheel"));
    if (lbc->scrollPosition() != lbcc->scrollPosition())
        lbc->setScrollPosition(lbcc->scrollPosition());
    return false;
}

bool Window1::lbc_MouseWheel(ListBox *, int, int, int, int)
{
    speak(QStringLiteral("wheel"));
    if (lbcc->scrollPosition() != lbc->scrollPosition())
        lbcc->setScrollPosition(lbc->scrollPosition());
    return false;
}

bool Window1::lbc_KeyDown(ListBox *, const QString &key)
{
    // Right arrow: the next row; left arrow: the one before (before the
    // first row, none). The selection stays within the rows.
    const int step = key == QStringLiteral("\x1d") ? 1 : key == QStringLiteral("\x1c") ? -1 : 0;
    if (step == 0)
        return false;
    const int next = qBound(-1, lbc->listIndex() + step, lbc->listCount() - 1);
    lbc->setListIndex(next);
    return true;
}
