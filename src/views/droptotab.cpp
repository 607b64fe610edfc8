#include "views/droptotab.h"

#include "chapters/chaptermodel.h"
#include "kits/textops.h"

#include <algorithm>

namespace views {

namespace {
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The white space at one edge of a text: where it begins (or ends), how
// many line ends it holds, and where its first (or past its last) line
// end lies.
struct Edge {
    qsizetype bound = 0;    // the white space's far end
    int lineEnds = 0;
    qsizetype lineEdge = 0; // B: start of its first line end; A: end of its last
};

Edge trailingSpace(const QString &b, const QString &eol)
{
    Edge e;
    qsizetype i = b.size();
    e.lineEdge = i;
    for (;;) {
        if (i >= eol.size() && QStringView(b).mid(i - eol.size(), eol.size()) == eol) {
            i -= eol.size();
            ++e.lineEnds;
            e.lineEdge = i;
        } else if (i > 0 && isBlank(b[i - 1])) {
            --i;
        } else {
            break;
        }
    }
    e.bound = i;
    return e;
}

Edge leadingSpace(const QString &a, const QString &eol)
{
    Edge e;
    qsizetype i = 0;
    for (;;) {
        if (QStringView(a).mid(i, eol.size()) == eol) {
            i += eol.size();
            ++e.lineEnds;
            e.lineEdge = i;
        } else if (i < a.size() && isBlank(a[i])) {
            ++i;
        } else {
            break;
        }
    }
    e.bound = i;
    return e;
}
}  // namespace

QString joinAtGap(const QString &before, const QString &after, const QString &eol)
{
    if (!eol.isEmpty()) {
        const Edge b = trailingSpace(before, eol);
        const Edge a = leadingSpace(after, eol);
        if (b.lineEnds > 0 && a.lineEnds > 0) {
            // Blanks on lines of their own inside the gap go with it; the
            // blanks that end the text before it and begin the text after
            // it stay.
            QString out;
            const int run = std::max(b.lineEnds, a.lineEnds);
            out.reserve(before.size() + after.size());
            out.append(QStringView(before).left(b.lineEdge));
            out.append(eol.repeated(run));
            out.append(QStringView(after).mid(a.lineEdge));
            return out;
        }
    }
    if (before.endsWith(u' ') && after.startsWith(u' '))
        return before.left(before.size() - 1) + after;
    return before + after;
}

QString notMoved(DropPlan::Outcome outcome, int tab)
{
    switch (outcome) {
    case DropPlan::NoLabel:
        return QStringLiteral("not moved: tab %1 has no label").arg(tab);
    case DropPlan::NotFound:
        return QStringLiteral("not moved: the tab chapter is not in the editor");
    default:
        return QString();
    }
}

DropPlan planDrop(const QString &text, qsizetype selStart, qsizetype selLength, int tab, const QString &label,
                  const QString &eol)
{
    DropPlan plan;
    const qsizetype from = std::clamp<qsizetype>(selStart, 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(from + std::max<qsizetype>(selLength, 0), from, text.size());
    const QString selected = text.mid(from, to - from);
    plan.moved = textops::trim(selected);
    if (plan.moved.isEmpty())
        return plan;
    // What moves is the trimmed text; the white space trimmed off it stays
    // at the gap and closes up with the white space around it.
    const qsizetype s = from + (selected.size() - textops::trimLeft(selected).size());
    qsizetype e = s + plan.moved.size();

    plan.outcome = DropPlan::NoLabel;
    if (label.isEmpty())
        return plan;
    plan.outcome = DropPlan::NotFound;
    if (eol.isEmpty())
        return plan;
    const QList<chapters::TabHeader> headers = chapters::tabHeaders(text, eol);
    const auto h = std::find_if(headers.begin(), headers.end(),
                                [tab](const chapters::TabHeader &x) { return x.tab == tab; });
    if (h == headers.end() || !textops::same(h->label, label))
        return plan;

    // Text that starts a paragraph takes the blanks between it and the rest
    // of the paragraph along: the rest must not begin with a blank (which
    // would make it a centred paragraph).
    if (s == 0 || QStringView(text).left(s).endsWith(QString(eol + eol))) {
        qsizetype rest = e;
        while (rest < text.size() && isBlank(text[rest]))
            ++rest;
        if (rest < text.size() && !QStringView(text).mid(rest).startsWith(eol))
            e = rest;
    }

    // The drop point: the start of the paragraph after the header; for a
    // header at the text's end, the end, with the paragraph break it lacks.
    const QString e2 = eol + eol;
    qsizetype p = 0;
    QString insert;
    if (h->end < text.size()) {
        p = h->end + e2.size();
        insert = plan.moved + e2;
    } else {
        p = text.size();
        const int present = QStringView(text).mid(h->start).endsWith(eol) ? 1 : 0;
        insert = eol.repeated(2 - present) + plan.moved + e2;
    }

    if (s < p && e > h->start) {
        plan.outcome = DropPlan::Refused;
        return plan;
    }

    QString before, after;
    if (p >= e) {
        before = text.left(s);
        after = text.mid(e, p - e) + insert + text.mid(p);
    } else {
        before = text.left(p) + insert + text.mid(p, s - p);
        after = text.mid(e);
    }
    plan.outcome = DropPlan::Moved;
    plan.text = QStringLiteral(" ") + textops::trim(joinAtGap(before, after, eol)) + eol;
    return plan;
}

}  // namespace views
