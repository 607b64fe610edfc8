/*
 * Finds the number after each heading's first "chapter" and proposes that heading with the number
 * replaced by its place among the chapter headings.
 */
#include "chapters/renumbercore.h"

namespace renumber {

namespace {
const QString kChapter = QStringLiteral("chapter");
}

QString oldNumber(const QString &heading)
{
    const qsizetype at = heading.indexOf(kChapter, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    qsizetype p = at + kChapter.size();
    while (p < heading.size() && heading[p] == u' ')
        ++p;
    qsizetype end = p;
    while (end < heading.size() && heading[end] >= u'0' && heading[end] <= u'9')
        ++end;
    // Leading zeros go, but the last digit always stays: "007" gives "7", and "000" stops at its
    // last zero and gives "0".
    while (p < end - 1 && heading[p] == u'0')
        ++p;
    return p < end ? heading.mid(p, end - p) : QStringLiteral("0");
}

QList<Proposal> propose(const QStringList &headings)
{
    QList<Proposal> proposals;
    proposals.reserve(headings.size());
    int count = 0;
    for (const QString &p : headings) {
        Proposal r;
        if (p.contains(kChapter, Qt::CaseInsensitive)) {
            r.chapter = true;
            r.oldNumber = oldNumber(p);
            ++count;
            r.renamed = p;
            // The first occurrence anywhere in the heading is replaced, matching case. For
            // example, "Chapter 07" has old number "7", found at 9, and as the first chapter
            // becomes "Chapter 01". "Chapter One" has old number "0", which is not found, so it
            // stays as it is.
            const qsizetype at = p.indexOf(r.oldNumber);
            if (at >= 0)
                r.renamed.replace(at, r.oldNumber.size(), QString::number(count));
        }
        proposals.append(r);
    }
    return proposals;
}

}  // namespace renumber
