#pragma once
// The mobi set of the output run, in the folder "<name>-mobi": the mobi
// page, built from the block table like the XHTML book file, and the EPUB
// package and navigation texts made to point at the mobi files. Pure:
// texts in, texts out (without the line end that the run's write adds).
//
//     <name>-mobi.html  mobiwriter::mobiPage(body, geol)
//     <name>-mobi.opf   mobiwriter::mobiPackage(packageText, gmyfilename)
//     <name>-mobi.ncx   mobiwriter::mobiNavigation(navigationText, gmyfilename)

#include "export/ebookbody.h"

#include <QString>

namespace mobiwriter {

// The XHTML book file's head with the title "ok", an empty line, then
// the body's rows 1 to the last (ebookbody.h), each with four line ends
// after it; then "</body></html>". No " -- " is replaced.
QString mobiPage(const ebookbody::Body &body, const QString &eol);

// The package text with its references to the book's own files renamed:
// an attribute value "<name>.html" (with a "#" fragment or without) made
// "<name>-mobi.html", "<name>.ncx" made "<name>-mobi.ncx". Nothing else
// changes: no text between the tags (the book's title), no value that
// only holds the name (a picture "<name>.html.jpg").
QString mobiPackage(const QString &packageText, const QString &name);

// The navigation text with its references to the book's page renamed the
// same way (a point's label that reads "<name>.html" stays); a point that
// leads to "<name>.html#top" leads to "<name>-mobi.html" (the mobi page
// has no "top" paragraph).
QString mobiNavigation(const QString &navigationText, const QString &name);

}  // namespace mobiwriter
