#include "editing/titleprotocol_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace editorlines {

namespace {
// The lines of a block, laid out first (the editor lays out lazily).
int linesOf(const QTextBlock &b)
{
    b.document()->documentLayout()->blockBoundingRect(b);
    return qMax(1, b.layout()->lineCount());
}
}  // namespace

int lineNumAtCharPos(const QTextEdit *e, int position)
{
    const QTextDocument *doc = e->document();
    position = qBound(0, position, qMax(0, doc->characterCount() - 1));
    const QTextBlock target = doc->findBlock(position);
    int line = 0;
    for (QTextBlock b = doc->begin(); b.isValid() && b != target; b = b.next())
        line += linesOf(b);
    linesOf(target);
    const QTextLine l = target.layout()->lineForTextPosition(position - target.position());
    return line + (l.isValid() ? l.lineNumber() : 0);
}

int scrollPosition(const QTextEdit *e)
{
    return lineNumAtCharPos(e, e->cursorForPosition(QPoint(0, 0)).position());
}

void setScrollPosition(QTextEdit *e, int line)
{
    QScrollBar *bar = e->verticalScrollBar();
    if (line <= 0) {
        bar->setValue(0);
        return;
    }
    const QTextDocument *doc = e->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF box = layout->blockBoundingRect(b);
        const int lines = qMax(1, b.layout()->lineCount());
        if (line < lines || !b.next().isValid()) {
            const QTextLine l = b.layout()->lineAt(qMin(line, lines - 1));
            bar->setValue(int(box.top() + (l.isValid() ? l.y() : 0)));
            return;
        }
        line -= lines;
    }
}

void showLinesAbove(QTextEdit *e, int position, int above)
{
    const QTextDocument *doc = e->document();
    position = qBound(0, position, qMax(0, doc->characterCount() - 1));
    QTextBlock b = doc->findBlock(position);
    linesOf(b);
    const QTextLine at = b.layout()->lineForTextPosition(position - b.position());
    int line = at.isValid() ? at.lineNumber() : 0;
    while (line < above) {
        above -= line + 1;
        b = b.previous();
        if (!b.isValid()) {
            e->verticalScrollBar()->setValue(0);
            return;
        }
        line = linesOf(b) - 1;
    }
    line -= above;
    const QRectF box = doc->documentLayout()->blockBoundingRect(b);
    const QTextLine l = b.layout()->lineAt(line);
    e->verticalScrollBar()->setValue(int(box.top() + (l.isValid() ? l.y() : 0)));
}

}  // namespace editorlines
