#pragma once
// The two HTML5 pages of the output run, both made from the book page
// `ghall`. Pure: texts in, texts out (without the line end that the run's
// write adds).
//
//     desktop  <name>5.html             html5writer::desktopPage(ghall, imagesUrl)
//     folder   <name>-html5/<name>.html html5writer::finished(
//                  html5writer::html5Page(ghall, gmyfilename, imagesUrl, geol), rows, pictures)
//
// imagesUrl is qxm::imagesFolderUrl(gimagesfolder); both pages name the
// pictures of the images folder by their file names.

#include "export/ebookpictures.h"
#include "qxm/qxmconvert.h"

#include <QString>

#include <vector>

namespace html5writer {

// The book page as the previews show it, the images folder's URL path
// removed, as one HTML document: its first "</body>" and "</html>" go, so
// what follows them (the bottom button, the scripts, the magic mark)
// stands in the body, and the gourds still open close where they stood.
QString desktopPage(const QString &ghall, const QString &imagesUrl);

// The book page cut after its chunks and the closings of its gourds (no
// page scripts, no magic mark), every button hidden, the book name as title,
// runs of line ends shortened, the images folder's URL path removed.
QString html5Page(const QString &ghall, const QString &name, const QString &imagesUrl, const QString &eol);

// The HTML5 page as the folder gets it: its elements nested by the pages'
// one rule (qxm/balance.h), so every gourd still open is closed before the
// body ends and a close with nothing open goes; an image element whose
// picture has a copy beside the page names that copy, any other becomes a
// link to the picture's web address (ebookpictures.h); `rows` give each
// chunk's block text. The pictures to copy beside it come with it.
struct Finished {
    QString page;
    std::vector<ebookpictures::Picture> pictures;
};
Finished finished(const QString &html5Page, const std::vector<qxm::BlockRow> &rows,
                  ebookpictures::Pictures &pictures);

}  // namespace html5writer
