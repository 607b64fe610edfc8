#include "qxm/pageids.h"

#include "kits/escape.h"
#include "qxm/picturerules.h"

#include <QHash>

#include <vector>

namespace pageids {

QString UniqueIds::claim(const QString &id)
{
    if (id.isEmpty())
        return {};
    QString unique = id;
    for (int k = 2; taken(unique); ++k)
        unique = id + u'-' + QString::number(k);
    m_taken.insert(unique);
    return unique;
}

bool bookPageId(const QString &id)
{
    if (id == u"magicmark" || id == u"mycss" || id == u"top")
        return true;
    for (const QLatin1String prefix : {QLatin1String("button"), QLatin1String("chunk"), QLatin1String("roomtospare")}) {
        if (!id.startsWith(prefix) || id.size() == prefix.size())
            continue;
        return std::all_of(id.cbegin() + prefix.size(), id.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    }
    return false;
}

QString noteKey(const QString &label)
{
    QString text;
    text.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == u'<') {
            const qsizetype close = label.indexOf(u'>', i);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        text.append(label[i]);
    }
    return escape::idText(escape::decodedReferences(text));
}

namespace {

const QString kNoteEnd = QStringLiteral("note-end-");
const QString kBackEnd = QStringLiteral("back-end-");
const QString kNoteBody = QStringLiteral("note-body-");

// Row html's first `attribute="old"` made `attribute="new"`.
void replaceAttribute(QString &html, const QString &before, const QString &after)
{
    if (before == after)
        return;
    const qsizetype at = html.indexOf(before);
    if (at >= 0)
        html.replace(at, before.size(), after);
}

// Row html's every link `<a href="old"` made `<a href="new"`: a link
// that marks cross stands in pieces, each leading where the whole does.
void relink(QString &html, const QString &hrefBefore, const QString &hrefAfter)
{
    const QString before = QStringLiteral("<a ") + hrefBefore;
    if (hrefBefore != hrefAfter && html.contains(before))
        html.replace(before, QStringLiteral("<a ") + hrefAfter);
}

// Row html's links `<a href="...">` made their text alone (all pieces of
// a link that marks cross).
void unlink(QString &html, const QString &hrefAttribute)
{
    const QString start = QStringLiteral("<a ") + hrefAttribute + u'>';
    for (qsizetype at = html.indexOf(start); at >= 0; at = html.indexOf(start, at)) {
        const qsizetype end = html.indexOf(QLatin1String("</a>"), at + start.size());
        if (end < 0)
            return;
        html.remove(end, 4);
        html.remove(at, start.size());
    }
}

QString idAttr(const QString &id)
{
    return QStringLiteral("id=\"") + qxm::attributeText(id) + u'"';
}

QString hrefAttr(const QString &id)
{
    return QStringLiteral("href=\"") + qxm::idLink(id) + u'"';
}

struct Body {
    size_t row;
    QString key;   // as the block html has it
    QString final;
    bool anchorTaken = false;  // a reference uses "note-body-" final
};

}  // namespace

void makeUnique(qxm::ConvertResult &r)
{
    UniqueIds ids(bookPageId);
    const size_t n = r.rows.size();

    // Footnote bodies, in book order.
    std::vector<Body> bodies;
    QHash<QString, std::vector<size_t>> bodiesOf;  // key -> indexes into bodies
    for (size_t row = 1; row < n; ++row) {
        if (r.rows[row][qxm::glbctag] != QLatin1String("pfn"))
            continue;
        Body b{row, noteKey(r.info[row].noteLabel), {}};
        QString key = b.key;
        for (int k = 2; ids.taken(kNoteEnd + key) || ids.taken(kBackEnd + key) || ids.taken(kNoteBody + key); ++k)
            key = b.key + u'-' + QString::number(k);
        for (const QString &prefix : {kNoteEnd, kBackEnd, kNoteBody})
            ids.reserve(prefix + key);
        b.final = key;
        QString &html = r.rows[row][qxm::glbchtml];
        replaceAttribute(html, idAttr(kNoteEnd + b.key), idAttr(kNoteEnd + key));
        replaceAttribute(html, idAttr(kBackEnd + b.key), idAttr(kBackEnd + key));
        for (int twice = 0; twice < 2; ++twice)
            replaceAttribute(html, hrefAttr(kNoteBody + b.key), hrefAttr(kNoteBody + key));
        bodiesOf[b.key].push_back(bodies.size());
        bodies.push_back(std::move(b));
    }

    // References: each to the first body of its label after it, else the
    // last before it.
    for (size_t row = 1; row < n; ++row) {
        // A reference puts its anchor paragraph in front of its block.
        const QString &label = r.info[row].noteReference;
        if (label.isEmpty() && !r.rows[row][qxm::glbchtml].startsWith(picturerules::noteAnchorOpening))
            continue;
        const QString key = noteKey(label);
        Body *to = nullptr;
        if (const auto found = bodiesOf.constFind(key); found != bodiesOf.cend()) {
            for (const size_t b : *found) {
                to = &bodies[b];
                if (bodies[b].row > row)
                    break;
            }
        }
        QString anchor;
        QString target = key;
        if (to) {
            target = to->final;
            anchor = to->anchorTaken ? ids.claim(kNoteBody + to->final) : kNoteBody + to->final;
            to->anchorTaken = true;
        } else {
            anchor = ids.claim(kNoteBody + key);
        }
        QString &html = r.rows[row][qxm::glbchtml];
        replaceAttribute(html, idAttr(kNoteBody + key), idAttr(anchor));
        if (to)
            relink(html, hrefAttr(kNoteEnd + key), hrefAttr(kNoteEnd + target));
        else
            unlink(html, hrefAttr(kNoteEnd + key));  // no note of its label: it leads nowhere
    }
    // A note that no reference leads to has no anchor to lead back to.
    for (const Body &b : bodies)
        if (!b.anchorTaken)
            r.rows[b.row][qxm::glbchtml].remove(u' ' + hrefAttr(kNoteBody + b.final));

    // Headings, in book order; the contents heading's link to the title
    // follows the title's id.
    const QString titleBefore = r.titleId;
    std::vector<size_t> contents;  // rows of headings whose own id is the contents'
    for (size_t row = 1; row < n; ++row) {
        QString &id = r.info[row].headingId;
        if (id == QLatin1String("table_of_contents"))
            contents.push_back(row);
        const QString unique = ids.claim(id);
        if (unique == id)
            continue;
        replaceAttribute(r.rows[row][qxm::glbchtml], idAttr(id), idAttr(unique));
        if (r.rows[row][qxm::glbctag] == QLatin1String("bh1"))
            r.titleId = unique;
        id = unique;
    }
    if (r.titleId != titleBefore)
        for (const size_t row : contents)
            replaceAttribute(r.rows[row][qxm::glbchtml], hrefAttr(titleBefore), hrefAttr(r.titleId));
}

}  // namespace pageids
