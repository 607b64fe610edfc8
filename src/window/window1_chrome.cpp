// The strips' buttons and fields are enabled only while the pointer is
// over them: a pass at start-up enables and then disables them all once,
// and each control's pointer-enter and pointer-exit switch it.

#include "window/window1.h"

namespace {
// The controls of the start-up pass, in order (two fields stand twice).
QList<QWidget *> passList(Window1 *w)
{
    return {w->librarybutton, w->textbutton, w->htmlbutton, w->rawbutton, w->findbox, w->replacebox,
            w->versionnumber, w->airbutton, w->findbox, w->findbutton, w->replacebox, w->replacebutton,
            w->previewbutton, w->tocbutton, w->savebutton, w->uploadbutton, w->Listbox1, w->wordcount,
            w->nextbutton, w->prevbutton, w->chaptermenu, w->fivetabs1, w->fivetabs2, w->fivetabs3,
            w->fivetabs4, w->fivetabs5};
}

void enablingStep(Window1 *w, bool on)
{
    for (QWidget *c : passList(w))
        c->setEnabled(on);
    if (QWidget *f = w->focusWidget())
        f->clearFocus();
}
}  // namespace

void Window1::timerenabledtrue_Action(ModeTimer *)
{
    enablingStep(this, true);
}

void Window1::timerenabledfalse_Action(ModeTimer *)
{
    enablingStep(this, false);
}

void Window1::prevbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::prevbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::chaptermenu_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::chaptermenu_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::nextbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::nextbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::wordcount_MouseExit(TextField *c)
{
    c->setEnabled(false);
}

void Window1::wordcount_MouseEnter(TextField *c)
{
    c->setEnabled(true);
}

void Window1::findbox_MouseExit(TextField *c)
{
    c->setEnabled(false);
}

void Window1::findbox_MouseEnter(TextField *c)
{
    c->setEnabled(true);
}

void Window1::previewbutton_MouseExit(PushButton *c)
{
    c->setEnabled(false);
}

void Window1::previewbutton_MouseEnter(PushButton *c)
{
    c->setEnabled(true);
}

void Window1::fivetabs1_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::fivetabs1_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::fivetabs3_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::fivetabs3_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::fivetabs4_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::fivetabs4_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::fivetabs5_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::fivetabs5_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::fivetabs2_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::fivetabs2_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::backtofile_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::backtofile_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::findbutton_MouseExit(PushButton *c)
{
    c->setEnabled(false);
}

void Window1::findbutton_MouseEnter(PushButton *c)
{
    c->setEnabled(true);
}

void Window1::savebutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::savebutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::uploadbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::uploadbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::showurl_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::showurl_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::airbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::airbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::versionnumber_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::versionnumber_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::librarybutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::librarybutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::textbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::textbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::htmlbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::htmlbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::rawbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::rawbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::replacebox_MouseExit(TextField *c)
{
    c->setEnabled(false);
}

void Window1::replacebox_MouseEnter(TextField *c)
{
    c->setEnabled(true);
}

void Window1::replacebutton_MouseExit(PushButton *c)
{
    c->setEnabled(false);
}

void Window1::replacebutton_MouseEnter(PushButton *c)
{
    c->setEnabled(true);
}

void Window1::tocbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::tocbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}

void Window1::outputbutton_MouseExit(BevelButton *c)
{
    c->setEnabled(false);
}

void Window1::outputbutton_MouseEnter(BevelButton *c)
{
    c->setEnabled(true);
}
