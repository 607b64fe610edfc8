/*
 * Puts a new whole text into an editor: line ends become "\n", the old text is swapped for it in
 * one edit block, and the undo history is then cleared.
 */
#include "editing/textreset.h"

#include "editing/editorformat.h"
#include "window/controls.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace editing {

void textReset(controls::TextArea *area, const QString &text)
{
    const QTextCharFormat plain = editorCharFormat();

    QString t = text;
    // "\r\n" goes first, so that it turns into one break and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');

    QTextDocument *d = area->document();
    QTextCursor c(d);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    QTextBlockFormat block = c.blockFormat();
    // ProportionalHeight takes a percentage, so a spacing of 1.5 becomes 150.
    block.setLineHeight(area->lineSpacing() * 100.0, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(block);
    c.setBlockCharFormat(plain);
    c.insertText(area->textToHold(t), plain);
    c.endEditBlock();
    d->clearUndoRedoStacks();
    area->setTextCursor(QTextCursor(d));
    area->setCurrentCharFormat(plain);
    area->verticalScrollBar()->setValue(0);
}

}  // namespace editing
