/*
 * Finds the next case-insensitive match of a find text from the selection's end and builds the
 * status line. When the only match lies before that point, the result is a wrap to the top. find()
 * adds the whole-text count to what next() returns, and endsAt() checks the characters a replace
 * would replace.
 */
#include "editing/findcore.h"

#include "kits/textops.h"

#include <algorithm>

namespace findcore {

Find next(QStringView text, const QString &f, int selectionEnd)
{
    Find r;
    // Found and Wrapped leave the count at -1; find() then fills it in with textops::count.
    r.count = -1;
    const qsizetype room = text.size() - f.size();
    // Example with "cat dog cat" and "cat": a selection end of 5 leaves room 8, so the search
    // starts at 5 and finds 8. An end of 11 leaves too little room, so the search starts at 0.
    const int from = room < selectionEnd || selectionEnd < 0 ? 0 : selectionEnd;
    const qsizetype at = f.isEmpty() ? -1 : text.indexOf(f, from, Qt::CaseInsensitive);
    if (at >= 0) {
        r.outcome = Find::Found;
        r.position = int(at);
        r.length = int(f.size());
        r.caret = r.position + r.length;
        return r;
    }
    // None after the caret: one before it wraps, else there is none.
    const QStringView before = text.left(std::min<qsizetype>(text.size(), from + f.size() - 1));
    if (!f.isEmpty() && from > 0 && before.indexOf(f, 0, Qt::CaseInsensitive) >= 0) {
        r.outcome = Find::Wrapped;
        r.caret = 0;
        r.spoken = QStringLiteral("rewrap");
        return r;
    }
    r.count = 0;
    r.title = QStringLiteral("that string does not exist in this text.");
    r.spoken = QStringLiteral("nope");
    return r;
}

QString title(const Find &r, const QString &f, int count)
{
    const QString total = QString::number(count) + QStringLiteral(" occurrences found total.");
    return r.outcome == Find::Wrapped ? f + QStringLiteral(" was not found... ") + total : total;
}

Find find(const QString &text, const QString &f, int selectionEnd)
{
    Find r = next(text, f, selectionEnd);
    if (r.outcome == Find::Missing)
        return r;
    r.count = textops::count(text, f);
    r.title = title(r, f, r.count);
    return r;
}

bool endsAt(const QString &text, const QString &f, int caret)
{
    if (caret < f.size() || caret > text.size())
        return false;
    return QStringView(text).mid(caret - f.size(), f.size()).compare(f, Qt::CaseInsensitive) == 0;
}

}  // namespace findcore
