#pragma once
// The EPUB 2 package files of the output run: the OCF container line, the
// "mimetype", the OPF package text and the NCX navigation text. Pure: the
// book's values in, the files' texts out (without the line end that the
// run's write adds); the run writes them into the folder "<name>-epub".
//
//     const ebookbody::Body body = ebookbody::make(rows, imagesUrl, lookup);
//     const QString package = epubwriter::packageText(rows, body, gmyfilename, geol);
//     const QString navigation = epubwriter::navigationText(
//         chapterRows, ebookbody::sectionTargets(body, rows, chapterRows, geol), gmyfilename, geol);
//
// rows are the block table's (row 1 the title, row 2 the author line);
// chapterRows are column 0 of every row of the chapter list: row 0 the
// mode-toggle row, the last the closing "--" row, the section titles
// between. Book text reaches both files through escape::xmlText, so they
// are well-formed XML whatever the book holds. Every link into the page
// names an id the page's body has (ebookbody.h). The package ends with
// "</package>" and no line end; the navigation text ends with a line end.

#include "export/ebookbody.h"
#include "qxm/qxmconvert.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace epubwriter {

// The whole of META-INF/container.xml but its line end.
QString containerLine(const QString &name);

// The 20 characters of the file "mimetype", which gets no line end.
inline QString mimetype() { return QStringLiteral("application/epub+zip"); }

// The OPF 2.0 package document: metadata from rows 1 and 2, the NCX, the
// content page, one item per picture copied beside it (its name as href,
// its media type, its name made an id), the spine and the guide: "start"
// leads to the title's heading, "toc" to the "Table of Contents" heading,
// each only when the page has it; no guide when it has neither.
QString packageText(const std::vector<qxm::BlockRow> &rows, const ebookbody::Body &body, const QString &name,
                    const QString &eol);

// The NCX: one navigation point per section title (chapter rows 1 to the
// count less 2) that has a target, targets[j - 1] (the e-book id of the
// section's header block), in order: "navPoint-k" with the playOrder k. A
// section without one (an empty section) has nothing to lead to: no two
// points may lead to one place (the page's top), which a store refuses.
QString navigationText(const QStringList &chapterRows, const QStringList &targets, const QString &name,
                       const QString &eol);

// --- The pieces, unescaped ---------------------------------------------------

// The text of block-table row 1, trimmed; empty when there is no row 1.
// As the pages show it: its picture's address without its user info
// (picturerules::withoutPictureUserInfo), so the metadata names no password.
QString bookTitle(const std::vector<qxm::BlockRow> &rows);
// The text of row 2, trimmed, without a leading "by " (any letter case),
// trimmed again; empty when there is no row 2. Its picture's address
// without its user info, as for the title.
QString author(const QString &authorLine);
// "Family, Given" from "Given Family": the author from its first blank on,
// ", ", the author up to that blank, trimmed. An author without a blank
// gives itself and a comma; an empty one nothing.
QString fileAs(const QString &author);
}  // namespace epubwriter
