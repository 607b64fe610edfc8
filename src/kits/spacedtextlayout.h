#pragma once
// The text layout of the program's text areas: Qt's plain-text layout,
// which places paragraphs by counting lines, with the line spacing of each
// paragraph's format.
//
// Qt's rich-text layout places every line of a text at its pixel height
// from the top, counted in 26.6 fixed point: a text taller than 2^25 pixels
// (about 33.5 million; a book of 100,000 short chapters in the editor)
// wraps to a negative height and shows nothing. The plain-text layout has
// no such height: a line's place is counted within its paragraph only, and
// the view stands on a paragraph and a line in it, so a text of any length
// is shown and scrolls from its start to its end. What it leaves out of
// the paragraph's format is the line height; this layout puts it back for
// a proportional height (140 gives 1.4 times the line's own height), as
// the rich-text layout has it: each line starts that much below the one
// before, and the paragraph ends that much below its last line.
//
//     doc->setDocumentLayout(new SpacedTextLayout(doc));   // before the doc is shown
//
// The one limit left is one paragraph taller than 2^25 pixels (about 1.1
// million lines at the editor's 18 pixels and spacing 1.4).

#include <QPlainTextDocumentLayout>

class SpacedTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit SpacedTextLayout(QTextDocument *document);

    // Lays the block out when it has no lines yet, places its lines at the
    // block's spacing and gives its box (from 0 at the block's top).
    QRectF blockBoundingRect(const QTextBlock &block) const override;
};
