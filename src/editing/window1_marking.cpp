// Italic and bold marking: one command for both, the marker and the style
// being the only difference. The words and the edits are markcore's; here
// they are read from and put into the editor, in one undo step.

#include "editing/markcore.h"
#include "window/window1.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {
struct Style {
    QChar marker;
    bool (*shown)(const QTextCharFormat &);
    void (*set)(QTextCharFormat &, bool on);
};

const Style kItalic{u'_', [](const QTextCharFormat &f) { return f.fontItalic(); },
                    [](QTextCharFormat &f, bool on) { f.setFontItalic(on); }};
const Style kBold{u'*', [](const QTextCharFormat &f) { return f.fontWeight() > QFont::Normal; },
                  [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }};

QTextCursor range(QTextDocument *d, int start, int length)
{
    QTextCursor c(d);
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    return c;
}

// The format a character at `position` has.
QTextCharFormat formatAt(QTextDocument *d, int position)
{
    QTextCursor c(d);
    c.setPosition(position + 1);
    return c.charFormat();
}

void mark(Window1 &w, const Style &style)
{
    QTextDocument *d = w.TextArea1->document();
    const QTextCursor selection = w.TextArea1->textCursor();
    const QString text = w.editorText();
    const markcore::Widening words = markcore::widen(text, selection.selectionStart(),
                                                     selection.selectionEnd() - selection.selectionStart(), w.geol);
    w.setWindowTitle(words.title);
    if (!words.acts)
        return;
    // The editor's own rule for a selection's style decides.
    const bool styled = style.shown(range(d, words.start, words.length).charFormat());
    const markcore::Toggle t = markcore::toggle(text, words, style.marker, styled);

    QTextCursor e = range(d, words.start, words.length);
    e.beginEditBlock();
    QTextCharFormat f;
    style.set(f, t.setStyle);
    e.mergeCharFormat(f);
    const int end = words.start + words.length;
    for (auto edit = t.edits.rbegin(); edit != t.edits.rend(); ++edit) {
        e.setPosition(edit->position);
        e.setPosition(edit->position + edit->removed, QTextCursor::KeepAnchor);
        if (edit->inserted.isEmpty()) {
            e.removeSelectedText();
            continue;
        }
        // A marker takes the format of the word it stands against.
        e.insertText(edit->inserted, formatAt(d, edit->position < end ? edit->position : edit->position - 1));
    }
    e.endEditBlock();
    w.TextArea1->setTextCursor(range(d, t.selStart, t.selLength));
}
}  // namespace

void Window1::doicecream()
{
    mark(*this, kItalic);
}

void Window1::dobaseball()
{
    mark(*this, kBold);
}

bool Window1::_stufficecream_Action()
{
    doicecream();
    return true;
}

bool Window1::_stuffbaseball_Action()
{
    dobaseball();
    return true;
}
