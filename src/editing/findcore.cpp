#include "editing/findcore.h"

#include "kits/textops.h"

namespace findcore {

Find find(const QString &text, const QString &f, int selectionEnd)
{
    Find r;
    r.count = textops::count(text, f);
    if (r.count == 0) {
        r.title = QStringLiteral("that string does not exist in this text.");
        r.spoken = QStringLiteral("nope");
        return r;
    }
    const QString total = QString::number(r.count) + QStringLiteral(" occurrences found total.");
    int from = selectionEnd;
    if (text.size() - f.size() < from || from < 0)
        from = 0;
    const qsizetype at = text.indexOf(f, from, Qt::CaseInsensitive);
    if (at < 0) {
        r.outcome = Find::Wrapped;
        r.caret = 0;
        r.title = f + QStringLiteral(" was not found... ") + total;
        r.spoken = QStringLiteral("rewrap");
        return r;
    }
    r.outcome = Find::Found;
    r.position = int(at);
    r.length = int(f.size());
    r.caret = r.position + r.length;
    r.title = total;
    return r;
}

bool endsAt(const QString &text, const QString &f, int caret)
{
    if (caret < f.size() || caret > text.size())
        return false;
    return QStringView(text).mid(caret - f.size(), f.size()).compare(f, Qt::CaseInsensitive) == 0;
}

}  // namespace findcore
