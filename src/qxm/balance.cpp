#include "qxm/balance.h"

#include "qxm/nesting.h"

#include <algorithm>
#include <vector>

namespace qxm {

namespace {

bool asciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool tagNameChar(QChar c)
{
    return asciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

bool space(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// What stands at html[at], a "<".
struct Tag {
    TagHead::Kind kind = TagHead::None;
    QStringView name;    // as it stands
    qsizetype end = 0;   // just past its ">"
    bool selfClosing = false;
};

// The head of a tag: its kind, where its name runs, where a close tag ends.
struct Head {
    TagHead::Kind kind = TagHead::None;
    qsizetype nameStart = 0, nameEnd = 0, end = 0;
};

Head headAt(QStringView html, qsizetype at)
{
    const qsizetype n = html.size();
    qsizetype i = at + 1;
    const bool closing = i < n && html[i] == u'/';
    if (closing)
        ++i;
    if (i >= n || !asciiLetter(html[i]))
        return {};
    Head h{TagHead::Start, i, i, 0};
    while (h.nameEnd < n && tagNameChar(html[h.nameEnd]))
        ++h.nameEnd;
    if (closing) {
        const qsizetype close = html.indexOf(u'>', h.nameEnd);
        if (close < 0)
            return {};
        h.kind = TagHead::End;
        h.end = close + 1;
    }
    return h;
}

Tag readTag(QStringView html, qsizetype at)
{
    const Head head = headAt(html, at);
    const QStringView name = html.mid(head.nameStart, head.nameEnd - head.nameStart);
    if (head.kind != TagHead::Start)
        return {head.kind, name, head.end};
    // Double-quoted values may hold ">".
    const char16_t *const p = html.utf16();
    bool inValue = false;
    for (qsizetype i = head.nameEnd; i < html.size(); ++i) {
        if (p[i] == u'"')
            inValue = !inValue;
        else if (p[i] == u'>' && !inValue)
            return {TagHead::Start, name, i + 1, p[i - 1] == u'/'};
    }
    return {};
}

// The start tag without its id attribute.
QString withoutId(QStringView tag)
{
    for (qsizetype i = 1; i + 3 < tag.size(); ++i) {
        if (!space(tag[i]) || tag.mid(i + 1, 3).compare(u"id=", Qt::CaseInsensitive) != 0)
            continue;
        qsizetype end = i + 4;
        if (end < tag.size() && (tag[end] == u'"' || tag[end] == u'\'')) {
            const qsizetype close = tag.indexOf(tag[end], end + 1);
            end = close < 0 ? tag.size() - 1 : close + 1;
        } else {
            while (end < tag.size() && !space(tag[end]) && tag[end] != u'>')
                ++end;
        }
        return tag.left(i).toString() + tag.mid(end).toString();
    }
    return tag.toString();
}

struct Element {
    QStringView name;  // as the source writes it
    nesting::Kind kind;
    qsizetype from, to;  // its start tag in the source
};

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The kind of an element by its name in any letter case.
nesting::Kind kindOf(QStringView name)
{
    for (const QChar c : name)
        if (c >= u'A' && c <= u'Z')
            return nesting::kindOf(name.toString().toLower());
    return nesting::kindOf(name);
}

bool isVoid(QStringView name)
{
    for (const QChar c : name)
        if (c >= u'A' && c <= u'Z')
            return nesting::isVoid(name.toString().toLower());
    return nesting::isVoid(name);
}

// The output. Lazy, it is made only once the first change comes (until
// then the source stands for it); else it goes into a text given.
class Out {
public:
    Out(QStringView src, QString *into) : m_src(src), m_out(into), m_changed(into != nullptr)
    {
        if (!m_out)
            m_out = &m_own;
    }
    // The source up to `to` stands in the output.
    void keep(qsizetype to)
    {
        if (m_changed)
            m_out->append(m_src.mid(m_done, to - m_done));
        m_done = to;
    }
    // The source up to `to` is left out.
    void skip(qsizetype to)
    {
        change();
        m_done = to;
    }
    void put(QStringView s)
    {
        change();
        m_out->append(s);
    }
    // True when the output differs from the source (a lazy one is in the
    // text it made).
    bool changed() const { return m_changed; }
    QString &made() { return m_own; }

private:
    void change()
    {
        if (m_changed)
            return;
        m_changed = true;
        m_out->reserve(m_src.size() + 64);
        m_out->append(m_src.left(m_done));
    }
    QStringView m_src;
    QString m_own;
    QString *m_out;
    qsizetype m_done = 0;
    bool m_changed = false;
};

struct Sink {
    QStringView src;
    Out &out;
    qsizetype closeEnd = 0;  // the end of the close tag being read
    void close(const Element &e)
    {
        out.put(QStringView(u"</", 2));
        out.put(e.name);
        out.put(QStringView(u">", 1));
    }
    void closeTarget(const Element &) { out.keep(closeEnd); }
    void dropTarget(const Element &) { out.skip(closeEnd); }
    void reopen(const Element &e) { out.put(withoutId(src.mid(e.from, e.to - e.from))); }
};

// Balances html into out (see Out).
void balance(QStringView html, Out &out)
{
    Sink sink{html, out};
    nesting::Open<Element> open;
    // Elements opened again are written where text comes.
    qsizetype textFrom = 0;
    auto text = [&](qsizetype to) {
        for (qsizetype i = textFrom; open.pending() && i < to; ++i) {
            if (!space(html[i])) {
                open.flush(sink);
                break;
            }
        }
        out.keep(to);
    };
    static const QString script = QStringLiteral("script");
    static const QString style = QStringLiteral("style");
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const Tag t = readTag(html, at);
        if (t.kind == TagHead::None)
            continue;
        text(at);
        textFrom = t.end;
        if (t.kind == TagHead::End) {
            sink.closeEnd = t.end;
            if (!open.end([&](const Element &e) { return sameName(e.name, t.name); }, sink))
                out.skip(t.end);  // a lone close
        } else {
            const nesting::Kind kind = kindOf(t.name);
            if (t.selfClosing || isVoid(t.name)) {
                open.before(kind, sink);
                open.flush(sink);
            } else {
                open.start(Element{t.name, kind, at, t.end}, sink);
            }
            out.keep(t.end);
            if (!t.selfClosing && (sameName(t.name, script) || sameName(t.name, style))) {
                // Its contents are text, up to its own close.
                const QString end = QStringLiteral("</") + t.name.toString();
                const qsizetype close = html.indexOf(end, t.end, Qt::CaseInsensitive);
                if (close < 0)
                    break;
                at = close - 1;
                continue;
            }
        }
        at = t.end - 1;
    }
    text(html.size());
    open.finish(sink);
}

}  // namespace

TagHead tagHead(const QString &html, qsizetype at)
{
    const Head h = headAt(QStringView(html), at);
    if (h.kind == TagHead::None)
        return {};
    return {h.kind, html.mid(h.nameStart, h.nameEnd - h.nameStart).toLower(), h.nameEnd, h.end};
}

QString balancedHtml(const QString &html)
{
    Out out(html, nullptr);
    balance(html, out);
    out.keep(html.size());
    return out.changed() ? out.made() : html;
}

void appendBalanced(QString &into, QStringView html)
{
    Out out(html, &into);
    balance(html, out);
    out.keep(html.size());
}

namespace {

// An element that may hold only phrasing content: a block cannot stand
// in it.
bool phrasingOnly(QStringView name)
{
    const QString lower = name.toString().toLower();
    const nesting::Kind kind = nesting::kindOf(lower);
    if (kind == nesting::Kind::Inline || kind == nesting::Kind::Link || kind == nesting::Kind::Paragraph)
        return true;
    return lower == u"pre" || (lower.size() == 2 && lower[0] == u'h' && lower[1] >= u'1' && lower[1] <= u'6');
}

}  // namespace

QString replacedAsBlock(const QString &html, const QString &word, const QString &with)
{
    struct OpenElement {
        QStringView name;
        bool phrasing;
        int blocks = 0;  // blocks to put right after it
    };
    std::vector<OpenElement> open;
    QString out;
    out.reserve(html.size() + with.size());
    auto putAfter = [&](const OpenElement &e) {
        for (int k = 0; k < e.blocks; ++k)
            out.append(with);
    };
    qsizetype from = 0;
    qsizetype at = 0;
    while (at < html.size()) {
        if (html[at] == u'<') {
            const Tag t = readTag(html, at);
            if (t.kind == TagHead::End) {
                // The elements it closes (this HTML nests: as a rule only
                // the innermost), each followed by its blocks.
                qsizetype k = qsizetype(open.size()) - 1;
                while (k >= 0 && !sameName(open[size_t(k)].name, t.name))
                    --k;
                out.append(QStringView(html).mid(from, t.end - from));
                from = at = t.end;
                for (qsizetype j = qsizetype(open.size()) - 1; k >= 0 && j >= k; --j)
                    putAfter(open[size_t(j)]);
                if (k >= 0)
                    open.resize(size_t(k));
                continue;
            }
            if (t.kind == TagHead::Start) {
                if (!t.selfClosing && !isVoid(t.name))
                    open.push_back({t.name, phrasingOnly(t.name)});
                at = t.end;
                continue;
            }
        }
        if (QStringView(html).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
            out.append(QStringView(html).mid(from, at - from));
            const auto outer = std::find_if(open.begin(), open.end(), [](const OpenElement &e) { return e.phrasing; });
            if (outer == open.end())
                out.append(with);
            else
                ++outer->blocks;
            at += word.size();
            from = at;
            continue;
        }
        ++at;
    }
    out.append(QStringView(html).mid(from));
    // Elements never closed end with the html.
    for (auto e = open.rbegin(); e != open.rend(); ++e)
        putAfter(*e);
    return out;
}

}  // namespace qxm
