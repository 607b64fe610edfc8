#pragma once
// A book long enough that the previews scroll, a window opened on it with
// every preview load of start-up done, and where a page's element stands.

#include "window/window1.h"

#include <QString>
#include <memory>

namespace previewfixture {
// A title, an author line and `chapters` chapters of `paragraphs`
// paragraphs ("Paragraph p of chapter c runs on ...").
QString longBook(int chapters = 12, int paragraphs = 8);
// Prepares the book, opens the window at 1300 by 900, shows it and waits
// until the render's page and the cross-check's reload are in both
// previews. Null (with a test failure) when that does not happen.
std::unique_ptr<Window1> openLoaded(const QString &book);
// Whether the render's page and the cross-check's reload are in.
bool waitForRenderLoads(Window1 &w);
// The top of element id in the view, in pixels from the view's top.
double elementTop(HtmlView *view, const QString &id);
}  // namespace previewfixture
