#pragma once
// The EPUB 2 package files of the output run: the OCF container line, the
// "mimetype", the OPF package text and the NCX navigation text. Pure: the
// book's values in, the files' texts out (without the line end that the
// run's write adds); the run writes them into the folder "<name>-epub".
//
//     const QString package = epubwriter::packageText(rows, gwhole, gmyfilename, geol);
//     const QString navigation = epubwriter::navigationText(chapterRows, gmyfilename, geol);
//
// rows are the block table's (row 1 the title, row 2 the author line);
// chapterRows are column 0 of every row of the chapter list: row 0 the
// mode-toggle row, the last the closing "--" row, the section titles
// between. Book text reaches both files through escape::xmlText, so they
// are well-formed XML whatever the book holds. The package ends with
// "</package>" and no line end; the navigation text ends with a line end.

#include "qxm/qxmconvert.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace epubwriter {

// The whole of META-INF/container.xml but its line end.
QString containerLine(const QString &name);

// The 20 characters of the file "mimetype", which gets no line end.
inline QString mimetype() { return QStringLiteral("application/epub+zip"); }

// The OPF 2.0 package document: metadata from rows 1 and 2, one image item
// per distinct picture URL of the whole text, the content page, the NCX,
// the spine and the guide.
QString packageText(const std::vector<qxm::BlockRow> &rows, const QString &whole, const QString &name,
                    const QString &eol);

// The NCX: one navigation point per section title (chapter rows 1 to the
// count less 2).
QString navigationText(const QStringList &chapterRows, const QString &name, const QString &eol);

// --- The pieces, unescaped ---------------------------------------------------

// The text of block-table row 1, trimmed; empty when there is no row 1.
QString bookTitle(const std::vector<qxm::BlockRow> &rows);
// The text of row 2, trimmed, without a leading "by " (any letter case),
// trimmed again; empty when there is no row 2.
QString author(const QString &authorLine);
// "Family, Given" from "Given Family": the author from its first blank on,
// ", ", the author up to that blank, trimmed. An author without a blank
// gives itself and a comma; an empty one nothing.
QString fileAs(const QString &author);
// The guide's start anchor from the title: blanks "_", lower case, the
// first "&mdash;" "--", "." "_", runs of "_" folded in two passes.
QString startAnchor(const QString &title);
// A navigation point's id from its chapter title: as the start anchor, and
// also ' ; : , ! ? made "_".
QString anchorId(const QString &chapterTitle);
// The picture names of the image items: the whole text cut at every "http"
// (any letter case), each piece up to its line end, those holding ".jpg"
// sorted without regard to letter case, repeats dropped, each cut after
// its eighth "/" at most.
QStringList pictureNames(const QString &whole, const QString &eol);

}  // namespace epubwriter
