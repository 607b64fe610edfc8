#pragma once
// The book page: the whole book as one HTML page, built from the page
// template and the block table's rows. Every block but the lead and the
// trailing one becomes a numbered chunk (a small number button and a
// clickable division); chunks are grouped into bordered gourds that open
// and close at empty blocks; the page's scripts report clicks through the
// document title. The conversion on the GUI thread and the background
// render build the same page (the conversion's own with a yellow body).

#include "qxm/qxmconvert.h"

#include <QByteArray>
#include <QString>

namespace bookpage {

// The bordered list of links to the title and to every heading (rows 2 to
// the last whose tag begins with "bh"); it stands wherever "autotoc" does.
QString contentsBox(const std::vector<qxm::BlockRow> &rows, const std::vector<qxm::RowInfo> &info,
                    const QString &titleId, const QString &eol);

// The gourds while the chunks are made: the number of the last one opened
// (the first gourd, which the page opens, is 1) and how many are open.
// An empty block after text ("mte") closes the innermost open gourd, none
// when none is open; the gourds still open after the last chunk close
// there, before the first end of document: every gourd opened is closed,
// none closed that was not opened.
struct Gourds {
    int number = 1;
    int open = 1;
};

// Chunk `row` of the page from the row's block html, with the gourds that
// it opens and closes.
QString chunk(int row, const QString &html, Gourds *gourds, const QString &eol);

// What closes the gourds still open: one "</div>" each.
QString closing(const Gourds &gourds);

// The whole page, as UTF-8. `yellow` gives the body the yellow background that marks
// the conversion's own page. The rows run from the lead block (0) to the
// trailing block (last); at least three.
QByteArray assemble(const QString &pageTemplate, const std::vector<qxm::BlockRow> &rows,
                    const std::vector<qxm::RowInfo> &info, const QString &titleId, const QString &eol,
                    bool yellow);

// The number of the last chunk: the last row's index less 1.
inline int lastChunk(const std::vector<qxm::BlockRow> &rows) { return int(rows.size()) - 2; }

}  // namespace bookpage
