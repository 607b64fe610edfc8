/*
 * Works out where the window's controls go, as rectangles in window coordinates, from the window's
 * size and each control's current rectangle. Each entry point copies the current rectangles into
 * its result and rewrites only the controls it places, marking each in the placement's placed set,
 * so the caller can tell which ones changed. layoutPass places the whole window from its width and
 * height, and the two splitter drags move only the edges next to one splitter. Within a pass,
 * later controls read the rectangles that earlier steps wrote, so the order of the steps matters.
 */
#include "window/layoutcore.h"

#include <algorithm>

namespace layoutcore {

namespace {
// Built from the same control list that defines Id, so kNames[id] is the name of that id as it is
// spelled in the list.
const char *const kNames[] = {
#define VAXO_LAYOUT_NAME(n) #n,
    VAXO_LAYOUT_CONTROLS(VAXO_LAYOUT_NAME)
#undef VAXO_LAYOUT_NAME
};
// Fails the build if the list and IdCount ever hold different counts, which keeps every index into
// kNames in range.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == IdCount);

// x cut toward zero.
int cut(double x)
{
    // Truncates rather than rounds, so cut(-2.7) is -2 and cut(2.7) is 2.
    return int(x);
}

// Records the geometry of one control in a placement.
struct Placer {
    Placement &p;
    void set(Id id, int left, int top, int width, int height)
    {
        // Every write goes through set, so each rectangle written is also marked as placed.
        p.rects[id] = Rect{left, top, width, height};
        p.placed.set(id);
    }
    void move(Id id, int left, int top)
    {
        // Reads the rectangle already in the placement, which may have been set earlier in the
        // same pass, and keeps its size.
        const Rect &r = p.rects[id];
        set(id, left, top, r.width, r.height);
    }
    void setLeftWidth(Id id, int left, int width)
    {
        const Rect &r = p.rects[id];
        set(id, left, r.top, width, r.height);
    }
    const Rect &operator[](Id id) const { return p.rects[id]; }
};
}  // namespace

const char *nameOf(Id id)
{
    // An out-of-range id gives an empty name rather than reading past the table.
    return id >= 0 && id < IdCount ? kNames[id] : "";
}

int idOf(const QString &name)
{
    for (int i = 0; i < IdCount; ++i) {
        // An exact, case-sensitive match checked in id order; a name matching no control gives -1.
        if (name == QLatin1String(kNames[i]))
            return i;
    }
    return -1;
}

Placement layoutPass(int W, int H, const Rects &current)
{
    // Controls this pass does not place keep their current rectangles and stay unmarked.
    Placement out{current, {}};
    Placer p{out};

    // The three columns: the centre column is half the window, kept
    // between 456 and 654; the side columns share the rest.
    int c = cut(W / 2.0);
    if (c < 456)
        c = 456;
    if (c > 654)
        c = 654;
    // For W=1200, c=600, so L=220, R=340 and colH=700; xc=240 and xr=860, which leaves a 20-pixel
    // gap on each side of the centre column.
    const int L = cut((W - c) / 2.0 - 80);
    const int R = cut((W - c) / 2.0 + 40);
    const int colH = H - 100;
    const int xc = L + 20;  // centre column's left edge
    const int xr = W - R;   // right column's left edge

    p.set(HTMLViewer1, 0, 50, L, colH);
    p.set(TextArea1, xc, 50, c, colH);
    p.set(HTMLViewer2, xr, 50, R, colH);

    // Views over the centre column.
    p.set(Listbox1, xc, 50, c, colH);
    p.set(HTMLViewer3, xc, 50, c, colH);

    // Top and bottom strips: they read only the columns above and their
    // own sizes.
    const Rect &cur = current[airbutton];
    p.set(airbutton, 0, 0, cur.width, cur.height);
    p.set(tocbutton, xc, 0, 50, current[tocbutton].height);
    p.set(chaptermenu, xc + 50, 0, c - 150, 30);
    p.set(prevbutton, xc + c - 100, 0, current[prevbutton].width, 30);
    // Reads prevbutton's new left, so prevbutton must be placed first; the save, output, upload
    // and showurl chain below works the same way.
    p.set(nextbutton, p[prevbutton].left + p[prevbutton].width, 0, current[nextbutton].width, 30);
    p.move(savebutton, xr, 0);
    p.move(outputbutton, p[savebutton].left + p[savebutton].width, 0);
    p.move(uploadbutton, p[outputbutton].left + p[outputbutton].width, 0);
    p.move(showurl, p[uploadbutton].left + p[uploadbutton].width, 0);
    p.move(versionnumber, W - 60, 0);
    p.move(previewbutton, W - 111, 25);

    // With L=220 each tab is 44 wide, and the tabs start at 0, 44, 88, 132 and 176.
    const int tabW = cut(L / 5.0);
    const int tabTop = H - current[fivetabs1].height;
    const Id tabs[] = {fivetabs1, fivetabs2, fivetabs3, fivetabs4, fivetabs5};
    for (int k = 0; k < 5; ++k)
        p.set(tabs[k], k * tabW, tabTop, tabW, current[tabs[k]].height);

    const auto bottom = [&](Id id) { return H - current[id].height; };
    p.move(librarybutton, xc, bottom(librarybutton));
    p.move(textbutton, p[librarybutton].left + p[librarybutton].width, bottom(textbutton));
    p.move(htmlbutton, p[textbutton].left + p[textbutton].width, bottom(htmlbutton));
    p.move(rawbutton, p[htmlbutton].left + p[htmlbutton].width, bottom(rawbutton));
    p.move(findbox, xc + c - current[findbox].width - current[findbutton].width - 126, bottom(findbox));
    p.move(findbutton, p[findbox].left + p[findbox].width - 33, bottom(findbutton) + 20);
    p.move(replacebox, xc + c - current[replacebox].width - current[replacebutton].width + 80,
           bottom(replacebox));
    p.move(replacebutton, p[findbutton].left + 40, bottom(replacebutton) + 20);
    // Runs after versionnumber is moved, so the word count stretches to 10 pixels short of it.
    p.set(wordcount, xr, bottom(wordcount), p[versionnumber].left - 10 - xr, current[wordcount].height);

    // The back-to-editor button, centred; the library shelf.
    p.setLeftWidth(backtofile, cut(W / 2.0 - 400 / 2.0), 400);
    p.set(bookshelf, 0, 65, W, H - 75);

    // Splitters between the columns.
    p.set(Canvas1, L, 50, current[Canvas1].width, colH);
    p.set(Canvas2, xr - 20, 50, current[Canvas2].width, colH);

    const Rect &shelf = current[lbshelf];
    p.set(lbshelf, W - shelf.width, 50, shelf.width, colH);
    p.move(PopupMenu1, xr, 50 - current[PopupMenu1].height);
    p.set(lbc, xc, 50, c, colH);

    // The PDF panel over the right column.
    p.set(PDFView, xr, 100, R - 50, H - 150);
    p.set(PDFThumbnailView, xr + (R - 50), 100, 50, H - 150);
    const int quarter = cut(R / 4.0);
    p.set(pdfgotohome, xr, 60, quarter, 25);
    // Each left is cut from xr plus a fraction of R, not from k times quarter, so with R=342 the
    // lefts are 860, 945, 1031 and 1116.
    p.set(pdfgototoc, cut(xr + R / 4.0 * 1), 60, quarter, 25);
    p.set(pdfgotoprev, cut(xr + R / 4.0 * 2), 60, quarter, 25);
    p.set(pdfgotonext, cut(xr + R / 4.0 * 3), 60, quarter, 25);
    p.set(pdfgotoslider, xr + 20, 80, R - 40, 25);
    p.set(pdfrectangle, xr, 50, R, 50);

    // Sorter list and preview, the twin list.
    p.set(lbsort, 0, 50, L, colH);
    p.set(lbsorttext, xc, 80, c, colH - 30);
    p.set(lbcc, 0, 50, L, colH);
    return out;
}

DragStep leftSplitterDrag(int mouseX, int W, const Rects &current)
{
    DragStep step{{current, {}}, 0};
    Placer p{step.placement};
    // The clamps run in order and the last one wins: a negative x becomes 20, then x is held at
    // least 10 left of the right splitter, then no further right than W-40.
    int x = mouseX;
    if (x < 0)
        x = 20;
    if (x > current[Canvas2].left - 10)
        x = current[Canvas2].left - 10;
    if (x > W - 40)
        x = W - 40;

    const int editLeft = x + 10;
    // With x=300 and HTMLViewer2 at 860, the editor starts at 310 and is 530 wide, and the left
    // panel is 290 wide.
    const int editWidth = current[HTMLViewer2].left - 20 - editLeft;
    p.setLeftWidth(TextArea1, editLeft, editWidth);
    p.setLeftWidth(lbc, editLeft, editWidth);
    p.setLeftWidth(HTMLViewer3, editLeft, editWidth);

    const int leftWidth = x - 10;
    p.setLeftWidth(HTMLViewer1, current[HTMLViewer1].left, leftWidth);
    p.setLeftWidth(Canvas1, x - 10, current[Canvas1].width);
    p.setLeftWidth(lbsort, current[lbsort].left, leftWidth);
    p.setLeftWidth(lbsorttext, editLeft, editWidth);

    // The sorter buttons side by side across the left panel, a third each.
    const int third = cut(leftWidth / 3.0);
    const int left0 = current[HTMLViewer1].left;
    p.setLeftWidth(sortbutton1, left0, third);
    p.setLeftWidth(sortbutton2, left0 + third, third);
    p.setLeftWidth(sortbutton3, left0 + 2 * third, third);

    // The renumber panel: the list across, the two buttons half each.
    const int half = cut(leftWidth / 2.0);
    p.setLeftWidth(lbrenumber, current[lbrenumber].left, leftWidth);
    p.setLeftWidth(lbrenumberdoit, current[lbrenumberdoit].left, half);
    // Starts where lbrenumberdoit currently starts plus half, so the two buttons sit side by side.
    p.setLeftWidth(lbrenumberdone, current[lbrenumberdoit].left + half, half);

    p.setLeftWidth(lbcc, current[lbcc].left, leftWidth);
    // Handed back as the splitter position actually used after clamping.
    step.lasty = x;
    return step;
}

DragStep rightSplitterDrag(int mouseX, int W, const Rects &current)
{
    DragStep step{{current, {}}, 0};
    Placer p{step.placement};
    int x = mouseX;
    if (x < 0)
        x = 40;
    if (x < current[Canvas1].left + 20)
        x = current[Canvas1].left + 20;
    if (x > W - 20)
        x = W - 20;

    const int editLeft = current[TextArea1].left;
    // With the editor at 240 and x=900, the editor is 650 wide and the right column starts at 910,
    // which is x+10, running to the window's edge.
    const int editWidth = x - 10 - editLeft;
    p.setLeftWidth(TextArea1, editLeft, editWidth);
    p.setLeftWidth(HTMLViewer3, current[HTMLViewer3].left, editWidth);
    // The block table stays over the editor.
    p.setLeftWidth(lbc, editLeft, editWidth);

    const int rightLeft = editLeft + editWidth + 20;
    p.setLeftWidth(HTMLViewer2, rightLeft, W - rightLeft);
    p.setLeftWidth(Canvas2, x - 10, current[Canvas2].width);
    p.setLeftWidth(lbsorttext, current[HTMLViewer3].left, editWidth);
    step.lasty = x;
    return step;
}

int stripTextSize(int W)
{
    // 1400 and up gives 12, 901 to 1399 gives 10, and 900 or less gives 8.
    if (W >= 1400)
        return 12;
    if (W > 900 && W < 1400)
        return 10;
    return 8;
}

Rect anchored(Rect r, unsigned locks, int dw, int dh)
{
    // A control locked on both sides stretches by the change in size, one locked only on the far
    // side moves by it, and one without that lock stays put.
    if (locks & LockRight) {
        if (locks & LockLeft)
            r.width += dw;
        else
            r.left += dw;
    }
    if (locks & LockBottom) {
        if (locks & LockTop)
            r.height += dh;
        else
            r.top += dh;
    }
    return r;
}

QSize fitWithin(QSize wanted, QSize available)
{
    // Each side is the smaller of wanted and available but never under 300, so 800x600 in 1024x250
    // gives 800x300.
    return QSize(std::max(300, std::min(wanted.width(), available.width())),
                 std::max(300, std::min(wanted.height(), available.height())));
}

}  // namespace layoutcore
