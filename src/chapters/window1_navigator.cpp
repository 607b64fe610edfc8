// The chapter navigator: whatever chooses a row of the chapter menu, the
// navigator brings the caption, the window title, both book-page previews,
// the editor and a shown PDF view to that row's section. Around it stand
// previous and next with wrap-around, the "<" and ">" buttons, the keys and
// the Navigation menu's items.

#include "chapters/chaptermodel.h"
#include "chapters/onechaptercore.h"
#include "convert/bookpageview.h"
#include "editing/textreset.h"
#include "editing/titleprotocol_editor.h"
#include "kits/notifier.h"
#include "kits/textops.h"
#include "qxm/blocktable.h"
#include "window/window1.h"

#include <QKeyEvent>

namespace {
// Makes the editor's line that holds character `pos` of `text` (the
// editor's text with line ends made eol) its top visible line, as far as
// the text below reaches.
void scrollEditorToLineOf(TextArea *editor, const QString &text, int pos, const QString &eol)
{
    // The document counts each line end as one character.
    int docPos = pos;
    if (eol.size() > 1)
        docPos -= textops::count(text.left(pos), eol) * int(eol.size() - 1);
    if (pos <= 0)
        editorlines::setScrollPosition(editor, 0);
    else
        editorlines::showLinesAbove(editor, docPos, 0);
}

bool goToSlot(Window1 *w, int n)
{
    // A slot past the last section keeps an older title: it goes nowhere.
    if (chapters::isTitleRow(n, w->chaptermenu->rowCount()))
        w->dochaptermenugoto(n);
    return true;
}
}  // namespace

void Window1::chaptermenuaction()
{
    const chapters::Target target = chapters::resolve(chaptermenu->menuValue(), chaptermenu->rowCount());
    if (target.kind == chapters::Target::Toggle) {
        dooneorall(oneChapterChosen() ? QStringLiteral("all") : QStringLiteral("one"));
        return;
    }
    if (target.kind == chapters::Target::Nothing)
        return;

    const int v = target.row;
    const QString t = chaptermenu->rowText(v);
    chaptermenu->setMenuValue(v);
    chaptermenu->setCaption(t);
    setWindowTitle(t);

    // Both previews go to the heading, by the id the book page gives it.
    const QString script = chapters::jumpScript(t, geol);
    HTMLViewer2->runScript(script);
    HTMLViewer3->runScript(script);

    // The editor shows the title line at its top; a title it cannot find
    // (the book's first section, another chapter shown) shows the top.
    const QString text = editorText();
    scrollEditorToLineOf(TextArea1->shown(), text, qMax(0, chapters::titlePosition(text, t, geol)), geol);

    // One chapter shown: the chapter that holds the row's section goes into
    // the editor, trimmed with one blank in front, and becomes the chapter
    // that edits are written back to. A row past the book's sections loads
    // nothing: the chapter shown stays.
    if (oneChapterShown()) {
        const int k = onechapter::chapterOfRow(m_session->sectionChaptersOf(gchapters), v);
        if (k >= 0 && k < gchapters.size()) {
            gloading = 1;
            editing::textReset(TextArea1->shown(), u' ' + textops::trim(gchapters[k]));
            m_session->showChapter(k);
            gloading = 0;
        }
    }

    if (!PDFView->isHidden()) {
        const int page = chapters::pdfPage(chaptermenu->caption(), pdfRows(), glbccell2, glbclink5);
        const int shown = pdfgotoslider->value();
        pdfgotoslider->setValue(page);
        // The view goes to the page also when the slider was there already.
        if (pdfgotoslider->value() == shown)
            pdfgotoslider_ValueChanged(pdfgotoslider);
    }
}

void Window1::dochaptermenugoto(int n)
{
    chaptermenu->setMenuValue(n);
    chaptermenuaction();
}

void Window1::doprev()
{
    const chapters::Step step = chapters::prevRow(chaptermenu->menuValue(), chaptermenu->rowCount());
    if (step.row >= 0)
        dochaptermenugoto(step.row);
}

void Window1::donext()
{
    const chapters::Step step = chapters::nextRow(chaptermenu->menuValue(), chaptermenu->rowCount());
    if (step.row < 0)
        return;
    dochaptermenugoto(step.row);
    if (step.wrap)
        speak(QStringLiteral("wrap"));
}

void Window1::donoodle()
{
    donext();
}

void Window1::dopotsticker()
{
    doprev();
}

void Window1::prevbutton_Action(BevelButton *)
{
    doprev();
}

void Window1::nextbutton_Action(BevelButton *)
{
    donext();
}

void Window1::chaptermenu_Action(BevelButton *)
{
    chaptermenuaction();
}

bool Window1::Event_KeyDown(const QString &key)
{
    // Nothing moves while the chapter sorter is open.
    if (!lbsort->isHidden() || key.size() != 1)
        return false;
    const char16_t k = key[0].unicode();
    if (k == 11 || k == 28 || k == u'p' || k == u'P') {
        dopotsticker();
        return true;
    }
    if (k == 12 || k == 29 || k == u'n' || k == u'N') {
        donoodle();
        return true;
    }
    if (k == 1) {
        dochaptermenugoto(1);
        return true;
    }
    return false;
}

void Window1::keyPressEvent(QKeyEvent *e)
{
    if (Event_KeyDown(controls::keyText(e))) {
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

bool Window1::_topgototop_Action()
{
    dochaptermenugoto(1);
    return true;
}

bool Window1::_NavigationPrev_Action()
{
    dopotsticker();
    return true;
}

bool Window1::_NavigationNextChapter_Action()
{
    donoodle();
    return true;
}

bool Window1::_stuffnoodle_Action()
{
    donoodle();
    return true;
}

bool Window1::_stuffpotsticker_Action()
{
    dopotsticker();
    return true;
}

// The forty chapter slots: slot N goes to row N.
#define VAXO_CHAPTER_SLOT(N) \
    bool Window1::_chapterschapterstab##N##_Action() { return goToSlot(this, N); }
VAXO_CHAPTER_SLOT(1)
VAXO_CHAPTER_SLOT(2)
VAXO_CHAPTER_SLOT(3)
VAXO_CHAPTER_SLOT(4)
VAXO_CHAPTER_SLOT(5)
VAXO_CHAPTER_SLOT(6)
VAXO_CHAPTER_SLOT(7)
VAXO_CHAPTER_SLOT(8)
VAXO_CHAPTER_SLOT(9)
VAXO_CHAPTER_SLOT(10)
VAXO_CHAPTER_SLOT(11)
VAXO_CHAPTER_SLOT(12)
VAXO_CHAPTER_SLOT(13)
VAXO_CHAPTER_SLOT(14)
VAXO_CHAPTER_SLOT(15)
VAXO_CHAPTER_SLOT(16)
VAXO_CHAPTER_SLOT(17)
VAXO_CHAPTER_SLOT(18)
VAXO_CHAPTER_SLOT(19)
VAXO_CHAPTER_SLOT(20)
VAXO_CHAPTER_SLOT(21)
VAXO_CHAPTER_SLOT(22)
VAXO_CHAPTER_SLOT(23)
VAXO_CHAPTER_SLOT(24)
VAXO_CHAPTER_SLOT(25)
VAXO_CHAPTER_SLOT(26)
VAXO_CHAPTER_SLOT(27)
VAXO_CHAPTER_SLOT(28)
VAXO_CHAPTER_SLOT(29)
VAXO_CHAPTER_SLOT(30)
VAXO_CHAPTER_SLOT(31)
VAXO_CHAPTER_SLOT(32)
VAXO_CHAPTER_SLOT(33)
VAXO_CHAPTER_SLOT(34)
VAXO_CHAPTER_SLOT(35)
VAXO_CHAPTER_SLOT(36)
VAXO_CHAPTER_SLOT(37)
VAXO_CHAPTER_SLOT(38)
VAXO_CHAPTER_SLOT(39)
VAXO_CHAPTER_SLOT(40)
#undef VAXO_CHAPTER_SLOT
