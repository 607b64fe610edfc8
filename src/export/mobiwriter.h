#pragma once
// The mobi set of the output run, in the folder "<name>-mobi": the mobi
// page, built from the block table like the XHTML book file, and the EPUB
// package and navigation texts made to point at the mobi files. Pure:
// texts in, texts out (without the line end that the run's write adds).
//
//     <name>-mobi.html  mobiwriter::mobiPage(rows, imagesUrl, geol)
//     <name>-mobi.opf   mobiwriter::mobiPackage(packageText, gmyfilename)
//     <name>-mobi.ncx   mobiwriter::mobiNavigation(navigationText, gmyfilename)

#include "qxm/qxmconvert.h"

#include <QString>

#include <vector>

namespace mobiwriter {

// The XHTML book file's head with the title "ok", an empty line, then
// rows 1 to the last, each with '"<"' made '"&lt;"', its stray "&"
// escaped, the images folder's URL path removed and four line ends after
// it; then "</body></html>". No " -- " is replaced.
QString mobiPage(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, const QString &eol);

// The package text with "<name>.html" made "<name>-mobi.html", then
// "<name>.ncx" made "<name>-mobi.ncx".
QString mobiPackage(const QString &packageText, const QString &name);

// The navigation text with "<name>.html" made "<name>-mobi.html".
QString mobiNavigation(const QString &navigationText, const QString &name);

}  // namespace mobiwriter
