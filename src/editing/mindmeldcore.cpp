/*
 * Links the editor's caret to a book page and its PDF. It counts the paragraph breaks before the
 * caret, builds the scroll script for a chunk, reads a row's PDF page, and spots a triple click
 * from the press times.
 */
#include "editing/mindmeldcore.h"

#include "kits/textops.h"
#include "qxm/titleprotocol.h"

namespace mindmeld {

int breaksBefore(QStringView textBeforeCaret, const QString &eol)
{
    // Line ends have no letter case: a plain search, left to right,
    // without overlap (as textops::count counts).
    const QString e2 = eol + eol;
    if (eol.isEmpty())
        return 0;
    int n = 0;
    // Example with eol "\n": "a\n\n\nb" holds one pair, and the search resumes at the third line
    // end, where it finds no second pair.
    for (qsizetype from = 0; (from = textBeforeCaret.indexOf(e2, from)) >= 0; from += e2.size())
        ++n;
    return n;
}

QString scrollScript(int chunk)
{
    return titles::anchorJumpScript(QStringLiteral("button") + QString::number(chunk));
}

int pdfPage(const QStringList &linkColumn, int row)
{
    if (row < 0)
        return 0;
    if (row < linkColumn.size())
        return titles::leadingNumber(linkColumn.at(row));
    for (qsizetype r = linkColumn.size() - 1; r >= 0; --r) {
        if (!linkColumn.at(r).trimmed().isEmpty())
            return titles::leadingNumber(linkColumn.at(r));
    }
    return 0;
}

bool press(Clicks &c, double now)
{
    c.last2 = c.last1;
    c.last1 = c.latest;
    c.latest = now;
    // A tenth of a unit is one second. Presses at 5.00, 5.03 and 5.07 span 0.07, so this is a
    // triple click; clearing makes a fourth quick press compare against 0.
    if ((c.latest - c.last2) * 10 < 1) {
        c.last2 = 0.0;
        c.last1 = 0.0;
        return true;
    }
    return false;
}

}  // namespace mindmeld
