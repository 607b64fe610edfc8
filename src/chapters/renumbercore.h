#pragma once
// The renumbering proposal over values: for every heading that holds the
// word "chapter" (any letter case, also inside a longer word), the number
// it carries after its first "chapter", and the heading with that number
// replaced by its place among those headings (1, 2, 3 ...). No widgets.

#include <QList>
#include <QString>
#include <QStringList>

namespace renumber {

struct Proposal {
    bool chapter = false;  // the heading holds "chapter"; the rest is empty otherwise
    QString oldNumber;     // the number after the first "chapter", "0" when none
    QString renamed;       // the heading with the first occurrence of oldNumber replaced
};

// The number at the start of what follows the first "chapter" in heading,
// blanks trimmed: its digits without leading zeros ("0" when it begins with
// no digit, or with zeros only). Only the whole part of a number counts.
QString oldNumber(const QString &heading);

// One proposal per heading, in order; the count runs over the chapter
// headings only.
QList<Proposal> propose(const QStringList &headings);

}  // namespace renumber
