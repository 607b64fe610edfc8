#pragma once
// The library view covers the window: what else stands over the window's
// columns (the PDF panel, the twin list of the block table with its header
// row) goes under the bookshelf while it shows and comes back with the
// editor.
//
//     views::hideUnderShelf(w);        // entering the library view
//     views::bringBackFromShelf(w);    // the editor layout again

class Window1;

namespace views {
void hideUnderShelf(Window1 &w);
void bringBackFromShelf(Window1 &w);
}  // namespace views
