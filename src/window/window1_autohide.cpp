// The button auto-hide: while "Always Show Buttons" is off, moving the
// pointer into the window's middle hides most strip controls, and the bands
// along the top and bottom edges show a group of them again.

#include "kits/htmlview.h"
#include "window/chromecore.h"
#include "window/window1.h"

#include <QMouseEvent>
#include <QWindow>

namespace {
void showAll(const QList<QWidget *> &controls, bool on)
{
    for (QWidget *c : controls)
        c->setVisible(on);
}
}  // namespace

void Window1::Event_MouseMove(int, int y)
{
    chrome::AutoHideInput in;
    in.y = y;
    in.height = Height();
    in.alwaysShowButtons = galwaysshowbuttons;
    in.shelfVisible = !bookshelf->isHidden();
    in.findboxVisible = !findbox->isHidden();
    in.airbuttonVisible = !airbutton->isHidden();
    in.librarybuttonVisible = !librarybutton->isHidden();
    switch (chrome::autoHideStep(in)) {
    case chrome::AutoHide::ShowTop:
        showAll(stripControls(StripTopBand), true);
        break;
    case chrome::AutoHide::ShowBottom:
        showAll(stripControls(StripBottomBand), true);
        break;
    case chrome::AutoHide::HideMiddle:
        showAll(stripControls(StripHiddenInMiddle), false);
        break;
    case chrome::AutoHide::Nothing:
        break;
    }
}

void Window1::togglealwaysshowbuttons()
{
    galwaysshowbuttons = galwaysshowbuttons == 1 ? 0 : 1;
    if (galwaysshowbuttons == 1) {
        showAll(stripControls(StripTopBand), true);
        showAll(stripControls(StripBottomBand), true);
    }
}

bool Window1::_StuffAlwaysShowButtons_Action()
{
    togglealwaysshowbuttons();
    return true;
}

// Pointer moves reach the window's own surface whatever control lies under
// the pointer (a control only sees moves while it tracks the mouse), so the
// window watches its surface for them.
bool Window1::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseMove && watched == windowHandle() && m_content) {
        const auto *me = static_cast<QMouseEvent *>(e);
        const QPoint p = m_content->mapFromGlobal(me->globalPosition().toPoint());
        Event_MouseMove(p.x(), p.y());
    }
    return QMainWindow::eventFilter(watched, e);
}
