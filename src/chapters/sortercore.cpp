/*
 * Builds the chapter sorter's row texts and the book text a save makes. rowElements picks the
 * chapters that get rows. saveText puts them in the order given, appends any the order lacks, and
 * joins them with chapter breaks of six line ends. currentText gives the unchanged book in the
 * same form, so the two can be compared.
 */
#include "chapters/sortercore.h"

#include "chapters/onechaptercore.h"
#include "kits/textops.h"

#include <QSet>

namespace sorter {

QString numberText(int element)
{
    return QString::number(element).rightJustified(4, u'0');
}

QString rowText(const QString &chapter)
{
    return u' ' + textops::trim(chapter);
}

QList<int> rowElements(const QStringList &chapters)
{
    QList<int> rows;
    const int last = int(chapters.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        // When the book has a single element, it is both first and last, so it gets a row only
        // when it is not blank.
        const bool end = i == 0 || i == last;
        if (!end || !textops::trim(chapters[i]).isEmpty())
            rows.append(i);
    }
    return rows;
}

QString dropBlanksBeforeLineEnds(const QString &text, const QString &eol)
{
    const QString blankEnd = u' ' + eol;
    // Two passes remove up to two blanks before each line end. For example, "  " + eol loses one
    // blank in the first pass and the other in the second.
    return textops::replaceAll(textops::replaceAll(text, blankEnd, eol), blankEnd, eol);
}

QString saveText(const QStringList &chapters, const QList<int> &order, const QString &eol)
{
    const QList<int> wanted = rowElements(chapters);
    const QSet<int> known(wanted.begin(), wanted.end());
    QList<int> rows;
    QSet<int> seen;
    // The requested order comes first, each index once. Indexes without a row are dropped.
    for (int i : order) {
        if (known.contains(i) && !seen.contains(i)) {
            rows.append(i);
            seen.insert(i);
        }
    }
    // Rows the order left out are appended in book order, so no chapter is lost.
    for (int i : wanted) {
        if (!seen.contains(i))
            rows.append(i);
    }

    const QString e6 = eol.repeated(6);
    QString t;
    qsizetype size = 0;
    // The size is an upper bound: each chapter, one break and its leading blank. Trimming only
    // makes the text shorter.
    for (int i : rows)
        size += chapters[i].size() + e6.size() + 1;
    t.reserve(size);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            t += e6;
        t += rowText(chapters[rows[r]]);
    }
    return dropBlanksBeforeLineEnds(u' ' + textops::trim(t) + eol, eol);
}

QString currentText(const QStringList &chapters, const QString &eol)
{
    return onechapter::joinBook(chapters, eol) + eol;
}

}  // namespace sorter
