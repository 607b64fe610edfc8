// The editor's events.

#include "window/window1.h"

void Window1::TextArea1_TextChange(TextArea *)
{
    ContentsChanged = true;
    if (gallorone == u"one" && gloading == 0 && !lbsort->isVisible())
        return;  // one-chapter write-back: built with one-chapter mode
    timerconvert->setMode(0);
    timerconvert->setPeriod(3000);
    timerconvert->setMode(2);
    TextArea1->setFocus();
}

void Window1::timermindmeld_Action(ModeTimer *)
{
    timermindmeld->setMode(0);
    if (gediton == 1)
        TextArea1->setFocus();
}
