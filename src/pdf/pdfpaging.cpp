/*
 * Maps Home, Page Up and Page Down to page turns on a QPdfView: turn reads the shown page and page
 * count, turned computes the target clamped to the document, and showPage jumps only when the page
 * changes.
 */
#include "pdf/pdfpaging.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>

#include <algorithm>

namespace pdfpaging {

std::optional<Turn> turnForKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
        return Turn::Home;
    case Qt::Key_PageUp:
        return Turn::PageUp;
    case Qt::Key_PageDown:
        return Turn::PageDown;
    default:
        return std::nullopt;
    }
}

int pageCount(const QPdfView *view)
{
    const QPdfDocument *d = view->document();
    // A document that is still loading or failed counts as empty, so every turn leaves the view
    // alone.
    return d && d->status() == QPdfDocument::Status::Ready ? d->pageCount() : 0;
}

int shownPage(const QPdfView *view)
{
    // A negative navigator page is read as page 0.
    return std::max(0, view->pageNavigator()->currentPage());
}

int turned(int shown, int count, Turn t)
{
    if (count < 1)
        return 0;
    int page = shown;
    switch (t) {
    case Turn::Home:
        page = 0;
        break;
    case Turn::PageUp:
        page = shown - 1;
        break;
    case Turn::PageDown:
        page = shown + 1;
        break;
    }
    // With 5 pages, PageDown from page 4 gives 5, clamped back to 4.
    return std::clamp(page, 0, count - 1);
}

void showPage(QPdfView *view, int index)
{
    const int count = pageCount(view);
    if (count < 1)
        return;
    const int page = std::clamp(index, 0, count - 1);
    if (page == shownPage(view))
        return;
    // A zoom of 0 keeps the navigator's zoom; the view fits the page anyway.
    view->pageNavigator()->jump(page, QPointF(), 0);
}

void turn(QPdfView *view, Turn t)
{
    showPage(view, turned(shownPage(view), pageCount(view), t));
}

}  // namespace pdfpaging
