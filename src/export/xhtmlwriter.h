#pragma once
// The XHTML book file of the EPUB folder ("<name>.html"): the block
// table's HTML under a fixed XHTML 1.1 head with its own style sheet. Pure:
// the rows, the title and the images folder's URL path in, the page's text
// out (without the line end that the run's write adds).
//
//     const QString page = xhtmlwriter::contentPage(rows, gbooktitle,
//                                                   qxm::imagesFolderUrl(gimagesfolder), geol);
//
// Rows 1 to the last (the trailing empty block included) follow the top
// paragraph, each after two line ends; the images folder's URL path is
// removed so pictures of that folder are named by their file names; then
// " -- " becomes " &mdash; " and '"<"' '"&lt;"' over the whole page. The
// title and the block HTML get their stray "&" escaped (and the title its
// "<"); the block HTML is otherwise written as the converter made it.

#include "qxm/qxmconvert.h"

#include <QString>

#include <vector>

namespace xhtmlwriter {

// Lines 1 to 30 of the page, each with its line end: the document type,
// the head with `titleLine` as line 6 (taken as it stands), the style
// sheet, "<body>". The mobi page starts with them too.
QString headLines(const QString &titleLine, const QString &eol);

QString contentPage(const std::vector<qxm::BlockRow> &rows, const QString &booktitle, const QString &imagesUrl,
                    const QString &eol);

}  // namespace xhtmlwriter
