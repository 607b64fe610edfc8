// The editor's events: the text-change hub, its colours (which double as
// the mark that it holds the focus) and the edit lock.

#include "editing/editorformat.h"
#include "chapters/chapterview.h"
#include "window/window1.h"

namespace {
const QColor kFocused(252, 252, 252);
const QColor kWhite(255, 255, 255);

// The resting colours: the editor takes the replace field's colour; in dark
// mode it stays light and the three strip fields turn white.
void restingColours(Window1 *w)
{
    controls::setBackColor(w->TextArea1, controls::backColor(w->replacebox));
    if (controls::backColor(w->content()) == QColor(0, 0, 0)) {
        controls::setBackColor(w->TextArea1, kFocused);
        for (QWidget *f : {static_cast<QWidget *>(w->replacebox), static_cast<QWidget *>(w->findbox),
                           static_cast<QWidget *>(w->wordcount)})
            controls::setBackColor(f, kWhite);
    }
}

void dropFocus(Window1 *w)
{
    if (QWidget *f = w->focusWidget())
        f->clearFocus();
}
}  // namespace

void Window1::TextArea1_TextChange(EditorStack *)
{
    ContentsChanged = true;
    // One chapter shown: every change goes back into the chapter shown
    // (never into a chapter the menu's row merely names), and nothing
    // converts; at the next pause in typing the whole book is handed over
    // for an end signal. Not while a chapter is being loaded or the sorter
    // is open.
    if (m_chapters->takeChapterEdit())
        return;
    // The pause's copy comes at the next pause, whatever the conversion
    // does with its timer meanwhile.
    if (!m_chapters->puttingText())
        m_session->typed();
    timerconvert->setMode(0);
    timerconvert->setPeriod(3000);
    timerconvert->setMode(2);
    TextArea1->setFocus();
}

void Window1::TextArea1_Open(EditorStack *)
{
    // The author types in the body format of the loaded text.
    TextArea1->setTypingFormat(editing::editorCharFormat());
    restingColours(this);
    QTextCursor c = TextArea1->textCursor();
    c.setPosition(0);
    TextArea1->setTextCursor(c);
    dropFocus(this);
}

void Window1::TextArea1_GotFocus(EditorStack *)
{
    if (gediton != 0)
        controls::setBackColor(TextArea1, kFocused);
    else
        TextArea1->clearFocus();
}

void Window1::TextArea1_LostFocus(EditorStack *)
{
    // The focus that went to another control (the find field, say) stays
    // there.
    restingColours(this);
}

bool Window1::TextArea1_KeyDown(EditorStack *, const QString &)
{
    return false;
}

void Window1::TextArea1_KeyUp(EditorStack *, const QString &) {}

void Window1::TextArea1_MouseUp(EditorStack *, int, int) {}

void Window1::doedittoggle()
{
    if (gediton == 1) {
        gediton = 0;
        dropFocus(this);
        TextArea1->setReadOnly(true);
    } else {
        gediton = 1;
        TextArea1->setEnabled(true);
        TextArea1->setReadOnly(false);
        TextArea1->setFocus();
    }
}

bool Window1::_EditEditText_Action()
{
    doedittoggle();
    return true;
}

bool Window1::_editClear_Action()
{
    return true;
}

