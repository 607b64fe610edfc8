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
//
// Qt's plain-text layout keeps the width of the widest line; when the
// paragraph that holds it narrows (a letter deleted, a word wrapped to the
// next line) it measures every paragraph again, and makes the line store
// of each paragraph that has none yet: on a book of hundreds of thousands
// of paragraphs just put in, a quarter of a second on the window's thread.
// After a large insert the stores are made ahead, a slice at a time with
// the window's own work between; the memory is what a change of the editor's width
// spends on them anyway.

#include <QPlainTextDocumentLayout>

class SpacedTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit SpacedTextLayout(QTextDocument *document);

    // Lays the block out when it has no lines yet, places its lines at the
    // block's spacing and gives its box (from 0 at the block's top).
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Whether line stores are still being made ahead (for tests).
    bool makingAhead() const { return m_aheadFrom >= 0; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Inserts at least this long have their paragraphs' stores made ahead.
    static constexpr int kAheadFrom = 64 * 1024;
    // Paragraphs a slice makes stores for.
    static constexpr int kAheadSlice = 8192;
    // Milliseconds between two slices (a slice takes about 5): the
    // window's own work goes first.
    static constexpr int kAheadGap = 20;
    void makeAhead();
    int m_aheadFrom = -1;  // the paragraph the next slice starts at, or -1
};
