#pragma once
// The title protocol between the program's pages and the window. A page
// cannot call the window: a click or a command sets the page's document
// title to a message, followed by a neutral title ("reset" or the title
// saved before), so the next click sends the same message again. This is
// the window's reading of those messages, without widgets; the window's
// three handlers (src/convert/window1_titles.cpp) act on what it returns.
// Every comparison ignores letter case.

#include "kits/escape.h"

#include <QString>

namespace titles {

// The page that closes the left panel or the preview.
QString blackPage();

// The number a message starts with, as a 32-bit integer: optional blanks,
// an optional sign, then decimal digits (saturated at the integer's
// bounds); 0 when the message starts with no number.
int leadingNumber(const QString &title);

// The left panel's reading of one message (chapter links page, tab pages).
struct LeftPanelMessage {
    bool select = false;  // false for "reset": no status line, no first jump
    QString status;       // the status line: the title, ">>>", then n
    int row = 0;          // the chapter menu row of the first jump
    bool closer = false;  // "do-closer": the panel turns black
    bool goToTab = false; // "go-to-tab-N": a second jump, to tab chapter N's row
    int tab = 0;          // N when it is 1 to 5, else 0 (the second jump keeps the first row)
};
LeftPanelMessage leftPanelMessage(const QString &title);

// What the right-hand and the centre preview do with one message of the
// book page.
struct PreviewMessage {
    enum Action { Nothing, Fade, ExternalLink, ChunkJump } action = Nothing;
    int chunk = 0;  // for ChunkJump: the chunk (block row) clicked
};
PreviewMessage previewMessage(const QString &title);

// The editor position the chunk jump goes to: the text is cut at every
// double line end into raw pieces, and the position is the length of the
// pieces 0 .. chunk - 2 joined and trimmed (the end of raw piece
// chunk - 2). 0 for chunk 1 and below; -1 when the text has no piece
// chunk - 2.
int chunkJumpPosition(const QString &text, const QString &eol, int chunk);

// The anchor that the hidden "debug" button looks for: the chapter menu
// row's text trimmed, blanks made "_", lower case, the first "&mdash;"
// made "--".
QString debugAnchorId(const QString &rowText);

// The one JavaScript string escape (kits/escape.h).
using escape::jsString;

// The script that makes a view jump to the anchor id.
QString anchorJumpScript(const QString &id);

// The magic mark's next top: 500 px further down, back to 0 above 32000.
double nextMagicMarkPosition(double position);
// The script that moves the magic mark to position and scrolls to it.
QString magicMarkScript(double position, const QString &eol);

}  // namespace titles
