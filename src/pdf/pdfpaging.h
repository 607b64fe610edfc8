#pragma once
// Page turns of a single-page PDF view. The view keeps its own current
// page (0-based) in its page navigator; these turn it the way the keys
// Home, Page Up and Page Down do, never past either end of the document.
// A view without a document, or with an empty one, stays as it is.
//
//   pdfpaging::showPage(view, 4);                  // the fifth page
//   pdfpaging::turn(view, pdfpaging::Turn::PageDown);

#include <optional>

class QPdfView;

namespace pdfpaging {

enum class Turn { Home, PageUp, PageDown };

// The turn that a key (Qt::Key) makes in the view; none for other keys.
std::optional<Turn> turnForKey(int key);

// Pages of the view's document (0 without one) and the page shown.
int pageCount(const QPdfView *view);
int shownPage(const QPdfView *view);

// The page a turn leads to from `shown` in a document of `count` pages.
int turned(int shown, int count, Turn t);

// Shows page `index`, cut to the document's pages.
void showPage(QPdfView *view, int index);
void turn(QPdfView *view, Turn t);

}  // namespace pdfpaging
