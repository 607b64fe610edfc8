#include "chapters/tablabels.h"

#include "kits/textops.h"

namespace chapters {

namespace {
constexpr int kTabs = 5;
constexpr qsizetype kLabelLength = 99;

bool holdsMarker(QStringView piece)
{
    return piece.contains(u"-tab", Qt::CaseInsensitive) || piece.contains(u"-stab", Qt::CaseInsensitive);
}
}  // namespace

QString tabLabel(const QString &header)
{
    QString label = textops::trim(header).left(kLabelLength);
    label = textops::replaceFirst(label, QStringLiteral("-tab"), QString());
    return textops::replaceFirst(label, QStringLiteral("-stab"), QString());
}

QList<TabHeader> tabHeaders(const QString &text, const QString &eol)
{
    QList<TabHeader> headers;
    if (eol.isEmpty())
        return headers;
    const QString e2 = eol + eol;
    // Walk the pieces of e2 + text without building the joined text: the
    // two leading E are two empty pieces' worth of separators, so the
    // text's own pieces are 1, 2, ... and pieces 0 and the lead-in are
    // empty.
    int emptyBefore = 1;  // piece 0 (before the lead-in) is empty
    qsizetype from = 0;
    for (int j = 1; from <= text.size() && headers.size() < kTabs; ++j) {
        const qsizetype at = text.indexOf(e2, from);
        const qsizetype end = at < 0 ? text.size() : at;
        const QStringView piece = QStringView(text).mid(from, end - from);
        if (j >= 3 && emptyBefore >= 2 && holdsMarker(piece)) {
            TabHeader h;
            h.tab = int(headers.size()) + 1;
            h.start = from;
            h.end = end;
            h.label = tabLabel(piece.toString());
            headers.append(h);
        }
        emptyBefore = piece.isEmpty() ? emptyBefore + 1 : 0;
        if (at < 0)
            break;
        from = at + e2.size();
    }
    return headers;
}

}  // namespace chapters
