#pragma once
// The XHTML book file of the EPUB folder ("<name>.html"): the block
// table's HTML under a fixed XHTML 1.1 head with its own style sheet. Pure:
// the page's body and the title in, the page's text out (without the line
// end that the run's write adds).
//
//     const QString page = xhtmlwriter::contentPage(body, gbooktitle, geol);
//
// body is the block table made fit for the page (ebookbody.h): rows 1 to
// the last (the trailing empty block included) follow the top paragraph,
// each after two line ends, with " -- " written " &#8212; " in their text
// (a tag and its attributes keep theirs, typography.h). The title
// shows as the page shows it, its picture's address without its user info
// (no password in the head), gets its " -- " the same way, its stray "&"
// and "<" escaped and its
// entities written as numeric references, so that the page parses
// without its DTD.

#include "export/ebookbody.h"

#include <QString>

namespace xhtmlwriter {

// Lines 1 to 30 of the page, each with its line end: the document type,
// the head with `titleLine` as line 6 (taken as it stands), the style
// sheet, "<body>". The mobi page starts with them too.
QString headLines(const QString &titleLine, const QString &eol);

QString contentPage(const ebookbody::Body &body, const QString &booktitle, const QString &eol);

}  // namespace xhtmlwriter
