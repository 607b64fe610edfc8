#pragma once
// The body of the e-book pages (the XHTML book file and the mobi page),
// made once per output run from the block table and shared by both pages
// and by both package and navigation pairs: every block's HTML well-formed
// (ebookmarkup.h), every id an XML name that is unique in the page, every
// link target either in the page or written out, the web pictures either
// copied or turned into links. Pure but for the picture lookup it is given.
//
//     const ebookbody::Body body = ebookbody::make(rows, imagesUrl, lookup);
//     body.rows[r]              row r's XHTML (row 0, the lead block, empty)
//     body.headingIds[r]        the e-book id of row r's heading element
//     body.titleTarget          row 1's (the guide's start)
//     body.tocTarget            the "Table of Contents" heading's, or empty
//     body.pictures             the pictures to copy beside the page
//     body.notCopied            those that are not, and why
//
// Row by row: the images folder's URL path is removed (so its pictures are
// named by file name) and '"<"' becomes '"&lt;"'; a web ".jpg" picture
// whose local copy is found in the images folder keeps its image element,
// named by its copy's ASCII file name, any other (no copy, or still its
// remote address) becomes a link to its web address with the picture's
// name as text (ebookpictures.h); then the block is balanced. Over the
// whole page: ids go through one ebookmarkup::IdMap, "top" reserved for
// the XHTML page's own paragraph, the ids of the notes and the other
// elements first and the headings' after them, each in page order; a "#"
// link leads to the first element that claimed its id, a link to a web
// address keeps it (picturerules::linkTarget) when the readers take its
// host (no hyphen at a label's end, no "_": "-lead.example" opens in a
// browser, not in an e-book's reader), and a link whose target is not in
// the page (a "#" id no element has, a file of no package, no real
// address, a host the readers refuse) is written as its text.

#include "export/ebookpictures.h"
#include "qxm/qxmconvert.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ebookbody {

struct Body {
    std::vector<QString> rows;
    std::vector<QString> headingIds;
    QString titleTarget;
    QString tocTarget;
    std::vector<ebookpictures::Picture> pictures;  // one per name, in page order
    std::vector<ebookpictures::NotCopied> notCopied;  // one per name, in page order
};

// The body, its pictures chosen by `pictures` (which the run's other
// folders share).
Body make(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, ebookpictures::Pictures &pictures);
// The same with a set of pictures of its own.
Body make(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, const ebookpictures::Lookup &lookup = {});

// The e-book id of the header block of every section of the chapter list
// (its rows 1 to the count less 2): the heading of the block table, after
// the previous section's, whose first line is the section's title; empty
// where there is none (an empty section) or it has no id.
QStringList sectionTargets(const Body &body, const std::vector<qxm::BlockRow> &rows, const QStringList &chapterRows,
                           const QString &eol);

}  // namespace ebookbody
