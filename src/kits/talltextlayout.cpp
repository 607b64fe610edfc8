#include "kits/talltextlayout.h"

#include <QTextDocument>

TallTextLayout::TallTextLayout(QTextDocument *document)
    : QTextDocumentLayout(document)
{
}

void TallTextLayout::documentChanged(int from, int oldLength, int length)
{
    // A text area sets an endless page (height -1) whenever its width
    // changes; the finite page takes its place at once (and lays the text
    // out again through this same function).
    const QSizeF page = document()->pageSize();
    if (page.height() < 0 && page.width() >= 0) {
        document()->setPageSize(QSizeF(page.width(), kPageHeight));
        return;
    }
    QTextDocumentLayout::documentChanged(from, oldLength, length);
}
