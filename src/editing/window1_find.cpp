// Find and replace in the editor: the find and replace fields and buttons
// of the bottom strip and the Organization menu's three commands. The
// search itself is findcore's; here its result is put into the editor.

#include "editing/findcore.h"
#include "editing/textmarks.h"
#include "editing/titleprotocol_editor.h"
#include "kits/notifier.h"
#include "kits/textops.h"
#include "window/window1.h"

#include <QFutureWatcher>
#include <QTextCursor>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const QColor kFound(255, 69, 0);
const QColor kReplaced(255, 0, 255);
}  // namespace

void Window1::dofind()
{
    QTextCursor caret = TextArea1->textCursor();
    // The search goes from where the editor stands; the count of every
    // match for the title is made beside the window, and shown when it
    // comes (unless another find came first).
    const QString text = editorText();
    const QString f = findbox->text();
    const findcore::Find r = findcore::next(text, f, caret.selectionEnd());
    if (r.outcome == findcore::Find::Missing)
        setWindowTitle(r.title);
    else
        countForTitle(text, f, r);
    if (!r.spoken.isEmpty())
        speak(r.spoken);
    switch (r.outcome) {
    case findcore::Find::Missing:
        return;
    case findcore::Find::Wrapped:
        caret.setPosition(0);
        TextArea1->setTextCursor(caret);
        return;
    case findcore::Find::Found:
        break;
    }
    // The mark is shown over the text: no edit, and no step of the undo
    // history.
    QTextCharFormat mark;
    mark.setForeground(kFound);
    mark.setFontWeight(QFont::Bold);
    mark.setFontItalic(true);
    TextMarks::of(TextArea1->document()).add(r.position, r.position + r.length, mark);
    // The caret after the match, then four lines of text above the match.
    caret.setPosition(r.caret);
    TextArea1->setTextCursor(caret);
    editorlines::showLinesAbove(TextArea1->shown(), r.position, 4);
}

void Window1::countForTitle(const QString &text, const QString &f, const findcore::Find &r)
{
    const quint64 find = ++m_finds;
    auto *counting = new QFutureWatcher<int>(this);
    connect(counting, &QFutureWatcherBase::finished, this, [this, counting, find, f, r] {
        counting->deleteLater();
        if (find == m_finds)
            setWindowTitle(findcore::title(r, f, counting->result()));
    });
    counting->setFuture(QtConcurrent::run([text, f] { return textops::count(text, f); }));
}

void Window1::doreplace()
{
    const int c = TextArea1->textCursor().selectionStart();
    const QString f = findbox->text();
    if (findcore::endsAt(editorText(), f, c)) {
        // One undo step gives back the text as it was: the replacement
        // takes the format of the text it replaces, and its colour is a
        // mark over it, as the find's is.
        // The edit begins at the text replaced: its undo puts the caret
        // back there.
        QTextCursor e(TextArea1->document());
        e.setPosition(c - int(f.size()));
        e.setPosition(c, QTextCursor::KeepAnchor);
        e.beginEditBlock();
        const QString replacement = TextArea1->textToTakeIn(replacebox->text());
        const int from = e.selectionStart();
        e.insertText(replacement);
        e.endEditBlock();
        QTextCharFormat colour;
        colour.setForeground(kReplaced);
        TextMarks::of(TextArea1->document()).add(from, e.position(), colour);
        TextArea1->setTextCursor(e);
        // What is typed next is black.
        TextArea1->setTextColor(QColor(0, 0, 0));
    } else {
        beep();
    }
    timerdofind->setMode(1);
}

void Window1::dofriendly()
{
    findbox->setVisible(true);
    findbutton->setVisible(true);
    findbox->setEnabled(true);
    findbutton->setEnabled(true);
    replacebox->setVisible(true);
    replacebutton->setVisible(true);
    replacebox->setEnabled(true);
    replacebutton->setEnabled(true);
    findbox->setFocus();
    findbox->setSelection(0, 999);
    findbox->setFocus();
}

void Window1::dogoofball()
{
    dofind();
}

void Window1::findbox_KeyUp(TextField *, const QString &key)
{
    if (key != QString(QChar(13)))
        return;
    findbox->end(false);
    dofind();
}

void Window1::findbox_TextChange(TextField *)
{
    findbutton->setEnabled(!findbox->text().isEmpty());
}

void Window1::replacebox_TextChange(TextField *)
{
    replacebutton->setEnabled(!replacebox->text().isEmpty());
}

void Window1::replacebox_KeyUp(TextField *, const QString &) {}

void Window1::findbutton_Action(PushButton *)
{
    dofind();
}

void Window1::replacebutton_Action(PushButton *)
{
    doreplace();
}

void Window1::timerdofind_Action(ModeTimer *)
{
    timerdofind->setMode(0);
    dofind();
}

bool Window1::_stufffriendly_Action()
{
    dofriendly();
    return true;
}

bool Window1::_stuffgoofball_Action()
{
    dogoofball();
    return true;
}

bool Window1::_StuffReplaceandFindAgain_Action()
{
    doreplace();
    return true;
}
