#pragma once
// Tab page N: the page of the left panel that shows tab chapter N's text
// in a read-only text box, with a ">" button that takes the editor to the
// chapter and an "x" button that closes the panel. Both buttons report
// through the page title (go-to-tab-N, do-closer, each followed by
// "reset"); nothing else on the page sends anything.
//
//     HTMLViewer1->loadPage(views::tabPage(3, gsaveit[3], geol));

#include <QString>

namespace views {

// The page of tab `tab` (1 to 5) showing `chapterText`. The text is
// escaped so that it shows exactly as written and can never end the text
// box or start a script of its own.
QString tabPage(int tab, const QString &chapterText, const QString &eol);

}  // namespace views
