#pragma once
// The text layout of the program's text areas: Qt's own, made safe for
// tall texts.
//
// Qt 6.4 lays a text area's text out on one endless page, and its layout
// never ends once the text is taller than 8,388,607 pixels (the largest
// height its fixed-point page arithmetic holds): a 15 MB book in the
// editor, at its size and line spacing, hangs the window for good. This
// layout keeps the page height finite, far taller than any screen, so
// every text is laid out whole; a page boundary shows, once every few
// million pixels, as the gap of at most one line.
//
//     area->document()->setDocumentLayout(new TallTextLayout(area->document()));

#include <QtGui/private/qtextdocumentlayout_p.h>

class TallTextLayout : public QTextDocumentLayout {
    Q_OBJECT
public:
    // The height of one page, in pixels.
    static constexpr qreal kPageHeight = 4000000;

    explicit TallTextLayout(QTextDocument *document);

protected:
    void documentChanged(int from, int oldLength, int length) override;
};
