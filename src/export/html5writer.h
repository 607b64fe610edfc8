#pragma once
// The two HTML5 pages of the output run, both made from the book page
// `ghall`. Pure: texts in, texts out (without the line end that the run's
// write adds).
//
//     desktop  <name>5.html             html5writer::desktopPage(ghall, imagesUrl)
//     folder   <name>-html5/<name>.html html5writer::html5Page(ghall, gmyfilename, imagesUrl, geol)
//
// imagesUrl is qxm::imagesFolderUrl(gimagesfolder); both pages name the
// pictures of the images folder by their file names.

#include <QString>

namespace html5writer {

// The book page as the previews show it, the images folder's URL path
// removed; nothing else changes.
QString desktopPage(const QString &ghall, const QString &imagesUrl);

// The book page cut after its chunks (no page scripts, no magic mark), its
// bordered division closed, every button hidden, the book name as title,
// runs of line ends shortened, the images folder's URL path removed.
QString html5Page(const QString &ghall, const QString &name, const QString &imagesUrl, const QString &eol);

}  // namespace html5writer
