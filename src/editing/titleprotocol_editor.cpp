#include "editing/titleprotocol_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace editorlines {

namespace {
// The lines of a block, laid out first.
int linesOf(const QTextBlock &b)
{
    b.document()->documentLayout()->blockBoundingRect(b);
    return qMax(1, b.layout()->lineCount());
}

// The block that holds position (clamped to the text), laid out, and the
// line in it that holds the character.
std::pair<QTextBlock, int> blockLineAt(const QPlainTextEdit *e, int position)
{
    const QTextDocument *doc = e->document();
    position = qBound(0, position, qMax(0, doc->characterCount() - 1));
    const QTextBlock b = doc->findBlock(position);
    linesOf(b);
    const QTextLine l = b.layout()->lineForTextPosition(position - b.position());
    return {b, l.isValid() ? l.lineNumber() : 0};
}

// Line `line` of block b (laid out, and every block that is counted
// before it as it is) at the top.
void scrollTo(QPlainTextEdit *e, const QTextBlock &b, int line)
{
    e->verticalScrollBar()->setValue(b.firstLineNumber() + line);
}
}  // namespace

int lineNumAtCharPos(const QPlainTextEdit *e, int position)
{
    const auto [b, line] = blockLineAt(e, position);
    return b.firstLineNumber() + line;
}

int scrollPosition(const QPlainTextEdit *e)
{
    return e->verticalScrollBar()->value();
}

void setScrollPosition(QPlainTextEdit *e, int line)
{
    // The scroll bar counts the lines as the document does: its value is
    // the line at the top.
    e->verticalScrollBar()->setValue(qMax(0, line));
}

void showLinesAbove(QPlainTextEdit *e, int position, int above)
{
    auto [b, line] = blockLineAt(e, position);
    line -= above;
    // Back over whole blocks while the line lies before b, forward while
    // it lies after it.
    while (line < 0) {
        const QTextBlock before = b.previous();
        if (!before.isValid()) {
            e->verticalScrollBar()->setValue(0);
            return;
        }
        b = before;
        line += linesOf(b);
    }
    for (int lines = linesOf(b); line >= lines && b.next().isValid(); lines = linesOf(b)) {
        line -= lines;
        b = b.next();
    }
    scrollTo(e, b, qMin(line, linesOf(b) - 1));
}

Line lineAtCharPos(const QPlainTextEdit *e, int position)
{
    const auto [b, line] = blockLineAt(e, position);
    return {b.blockNumber(), line};
}

void setScrollPosition(QPlainTextEdit *e, Line line)
{
    const QTextDocument *doc = e->document();
    QTextBlock b = doc->findBlockByNumber(qMax(0, line.paragraph));
    if (!b.isValid())
        b = doc->lastBlock();
    scrollTo(e, b, qBound(0, line.lineInParagraph, linesOf(b) - 1));
}

}  // namespace editorlines
