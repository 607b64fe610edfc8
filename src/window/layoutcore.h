#pragma once
// The main window's layout arithmetic, without widgets: where every
// control goes for a window of W by H pixels (the full layout pass), what a
// drag step of either column splitter moves, and the strip text size.
//
// All arithmetic is on whole pixels; a value with a fraction (a half, a
// third, a quarter, a fifth) is computed in double precision and cut toward
// zero. Widths may come out zero or negative for small windows: they are
// kept as computed here (later formulas use them), and the code that
// applies them shows a negative width as 0.

#include <QSize>
#include <QString>

#include <array>
#include <bitset>

namespace layoutcore {

// The controls that the layout pass or the splitters place.
#define VAXO_LAYOUT_CONTROLS(X)                                                                   \
    X(TextArea1) X(HTMLViewer1) X(HTMLViewer2) X(Listbox1) X(HTMLViewer3) X(backtofile)           \
    X(bookshelf) X(Canvas1) X(Canvas2) X(lbshelf) X(PopupMenu1) X(lbc) X(PDFView)                 \
    X(PDFThumbnailView) X(pdfgotohome) X(pdfgototoc) X(pdfgotoprev) X(pdfgotonext)                \
    X(pdfgotoslider) X(pdfrectangle) X(lbsort) X(lbsorttext) X(lbcc) X(airbutton) X(tocbutton)    \
    X(chaptermenu) X(prevbutton) X(nextbutton) X(savebutton) X(outputbutton) X(uploadbutton)      \
    X(showurl) X(versionnumber) X(previewbutton) X(fivetabs1) X(fivetabs2) X(fivetabs3)           \
    X(fivetabs4) X(fivetabs5) X(librarybutton) X(textbutton) X(htmlbutton) X(rawbutton)           \
    X(findbox) X(findbutton) X(replacebox) X(replacebutton) X(wordcount) X(sortbutton1)           \
    X(sortbutton2) X(sortbutton3) X(lbrenumber) X(lbrenumberdone) X(lbrenumberdoit)

enum Id : int {
#define VAXO_LAYOUT_ENUM(n) n,
    VAXO_LAYOUT_CONTROLS(VAXO_LAYOUT_ENUM)
#undef VAXO_LAYOUT_ENUM
    IdCount
};

// The control's name ("TextArea1"); idOf gives -1 for a name not here.
const char *nameOf(Id id);
int idOf(const QString &name);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect &) const = default;
};

using Rects = std::array<Rect, IdCount>;

// What one step places: the new geometry of every control in `placed`
// (the others keep what `rects` had on input).
struct Placement {
    Rects rects;
    std::bitset<IdCount> placed;
};

// The full layout pass for a window of W by H. `current` holds every
// control's geometry as it stands; the pass reads from it only the sizes it
// leaves unchanged (strip buttons, lbshelf's width, PopupMenu1's height,
// backtofile's top and height, the splitters' widths).
Placement layoutPass(int W, int H, const Rects &current);

// One drag step of the left (Canvas1) or right (Canvas2) splitter, the
// pointer at window x `mouseX`. `lasty` is the clamped pointer position
// that the step stores in g1lasty / g2lasty.
struct DragStep {
    Placement placement;
    int lasty = 0;
};
DragStep leftSplitterDrag(int mouseX, int W, const Rects &current);
DragStep rightSplitterDrag(int mouseX, int W, const Rects &current);

// The strip text size after a finished resize: 12 from 1400 pixels wide,
// 10 from 901 to 1399, 8 up to 900.
int stripTextSize(int W);
// The text size that every pass gives findbox and replacebox.
constexpr int findFieldTextSize = 14;

// Edges a control is anchored to: when the window changes size by dw by
// dh, an anchored edge keeps its distance from the same window edge; a
// control anchored to two opposite edges stretches.
enum Lock : unsigned { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8 };
Rect anchored(Rect r, unsigned locks, int dw, int dh);

// The size that fits `available` (each dimension cut to it, never below
// the window's minimum of 300).
QSize fitWithin(QSize wanted, QSize available);

}  // namespace layoutcore
