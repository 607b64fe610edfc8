#pragma once
// The update in place of a shown book page. A view that shows one book
// page and is to show another compares the two chunk by chunk: when they
// differ only in some chunks (and in the body's yellow), one script
// replaces those chunks in the view's document, renumbers the chunks and
// gourds after them and sets the body's style, and the document ends up as
// a fresh load of the new page would build it, without the page being
// parsed and laid out again whole. Any other change is left to a whole
// load.
//
//     std::optional<pagepatch::Shape> next = pagepatch::read(page);
//     pagepatch::Plan p = pagepatch::plan(shownShape, page, *next);
//     if (p.inPlace)
//         view->page()->runJavaScript(pagepatch::script(p, page, stamp, newStamp), ...);
//     // the script answers "done" (the document is stamped newStamp), or
//     // "whole" (nothing changed) when the document is not the one stamped
//     // `stamp` or not as the shown page's shape says it is
//
// A view keeps only the shape of the page it shows (where its pieces
// stand and a digest of each), never the page's text: the plan compares
// digests.
//
// The script checks, before it changes anything, that the document holds
// the elements the plan names where the shown text puts them, and that
// the new text of every stretch it replaces, parsed alone, leaves nothing
// open that would reach into the chunks after it; only then does it
// replace, so a document is either updated whole or left as it was.

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace pagepatch {

// A digest of a piece of text: two 64-bit hashes of different seeds.
struct Digest {
    quint64 a = 0, b = 0;
    friend bool operator==(const Digest &, const Digest &) = default;
};
Digest digest(QByteArrayView text);

// Where the pieces of a book page stand in its text (offsets in its UTF-8
// bytes).
struct Chunk {
    qsizetype start = 0;    // the two line ends that join it to the piece before
    qsizetype button = 0;   // its number button
    qsizetype html = 0;     // its block html, up to htmlEnd
    qsizetype htmlEnd = 0;  // "</div>" there closes its division
    qsizetype end = 0;      // after its text, a gourd's closing included
    bool opens = false;     // a gourd opens in front of it
    bool closes = false;    // a "</div>" after it closes a gourd
    Digest digest;          // of its block html
};

struct Shape {
    QString eol;
    qsizetype styleStart = 0, styleEnd = 0;  // the value of the opening body tag's style
    QString title;                           // the title element's text, as a document holds it
    qsizetype fadeTop = 0;                   // the top fade-to-black paragraph
    qsizetype chunksStart = 0;               // just after the first gourd's opening
    std::vector<Chunk> chunks;               // chunk J at J - 1
    qsizetype chunksEnd = 0;                 // after the last chunk: the gourds still open close here
    qsizetype tail = 0;                      // the first end of document
    qsizetype size = 0;                      // of the whole page
    Digest head;    // of the text before the body's style
    Digest middle;  // of the text from the style's end to the first chunk
    Digest whole;   // of the whole page: equal digests, equal pages
};

// The pieces of a page (UTF-8) in the book page's form; nothing for any other
// text (or one whose body tag's style is not a plain unquoted value).
std::optional<Shape> read(QByteArrayView page);

// One stretch of the document that an update replaces: the nodes between
// two elements of one parent give way to the new text between them.
struct Region {
    // The element before: the top fade-to-black paragraph, none (the
    // stretch starts the first gourd), chunk `leftChunk`'s division, or
    // gourd `leftGourd`, which chunk `leftChunk` closes.
    enum Left { Top, First, Division, Gourd } left = Division;
    int leftChunk = 0;
    int leftGourd = 0;
    // The parent: 0 the body, 1 the first gourd, N the gourd "roomtospareN".
    int parent = 0;
    // The element after (numbers of the shown page): chunk `right`'s
    // button, gourd `right`, or the bottom fade-to-black paragraph; or
    // none: the stretch runs to the end of its parent, a gourd still open
    // after the last chunk.
    enum Right { Button, Opening, Bottom, End } rightKind = Button;
    int right = 0;
    // The new text between the two elements: page[from, to).
    qsizetype from = 0, to = 0;
};

struct Plan {
    bool inPlace = false;         // false: load the page whole
    std::vector<Region> regions;  // in page order, apart
    // Chunks first .. last of the shown page take their number + by;
    // gourds gourdFirst .. gourdLast their number + gourdBy.
    int first = 0, last = -1, by = 0;
    int gourdFirst = 0, gourdLast = -1, gourdBy = 0;
    QString bodyStyle;  // the body's style in the new page
    QString title;
};

// Whether two shapes are of the same page.
bool samePage(const Shape &a, const Shape &b);

// How the shown page (of shape shownShape) becomes the new one in place,
// when it can.
Plan plan(const Shape &shownShape, QByteArrayView page, const Shape &pageShape);

// The script that carries out the plan in a document stamped `stamp`;
// page is the new page's text. It answers "done" (and stamps the document
// `next`), "whole" (the document is not as the plan expects; nothing
// changed) or, in a view that is `shown`, "tail" (stamped `next` too): the
// buttons far from the view get their new numbers after the first frame,
// and window.vaxoPageTail stands until they have.
QString script(const Plan &plan, QByteArrayView page, qint64 stamp, qint64 next, bool shown = false);

// Answers true once a document has no tail of an update left.
// (A document's stamp is window.vaxoPageStamp, which the view that loads it
// sets once it has loaded.)
QString tailDoneScript();

}  // namespace pagepatch
