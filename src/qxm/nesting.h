#pragma once
// How every page keeps its elements nested: one rule for the inline marks
// of the converter, the block HTML of the book page and the HTML5 page, and
// the e-book pages. A block's elements are read left to right:
// - an element still open at the end of its block is closed there,
//   innermost first;
// - a close with nothing of its kind open closes nothing: a mark stays the
//   character it is, a tag is left out;
// - a close of an outer element closes the inner ones first, innermost
//   first, and, when it is inline itself, opens the inner inline ones again
//   right after it: crossing marks become nested ones, as a browser reads
//   them;
// - a link opened inside a link closes the outer one first (links do not
//   nest);
// - a block element (a paragraph, a division, a list, a table, a heading,
//   a rule...) opened inside a paragraph closes the paragraph first, as
//   HTML does.
//
//     nesting::Open<Mark> open;
//     open.start(mark, sink);                // sink.close(e): what it closes first
//     open.flush(sink);  <text>              // before text: what was opened again
//     if (!open.end(sameMark, sink)) ...     // nothing to close: a lone close
//     open.finish(sink);                     // at the block's end
//
// The sink says how each step is written: close(e) an element closed by
// the rule, closeTarget(e) the element a close of the text closes (a tag
// keeps its own), dropTarget(e) the same for an element opened again and
// never written (its close goes too), reopen(e) an inline element opened
// again, written when text comes (flush).

#include <QHash>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

namespace nesting {

enum class Kind {
    Inline,     // a mark, span, b, i, code...: opened again after a crossing close
    Link,       // a: inline, and never inside another link
    Paragraph,  // p: a block element (another p too) closes it
    Block,      // div, lists, tables, headings, rules...: opening one closes a paragraph
    Other,      // list items, table cells...: closes what it holds, opens nothing again
};

inline bool isInline(Kind k)
{
    return k == Kind::Inline || k == Kind::Link;
}

// The kind of an HTML element by its name (lower case).
inline Kind kindOf(QStringView name)
{
    static const QHash<QStringView, Kind> kinds = [] {
        QHash<QStringView, Kind> h;
        for (const char16_t *n : {u"span", u"b", u"i", u"code", u"em", u"strong", u"u", u"s", u"small", u"big",
                                  u"sub", u"sup", u"tt", u"font", u"kbd", u"var", u"cite", u"q", u"mark", u"abbr"})
            h.insert(QStringView(n), Kind::Inline);
        for (const char16_t *n : {u"div", u"ul", u"ol", u"dl", u"pre", u"table", u"blockquote", u"h1", u"h2", u"h3",
                                  u"h4", u"h5", u"h6", u"hr", u"address", u"section", u"article", u"aside", u"nav",
                                  u"header", u"footer", u"figure", u"form", u"fieldset", u"menu"})
            h.insert(QStringView(n), Kind::Block);
        h.insert(u"a", Kind::Link);
        h.insert(u"p", Kind::Paragraph);
        return h;
    }();
    return kinds.value(name, Kind::Other);
}

// Elements that never have content or a close (written "<br />").
inline bool isVoid(QStringView name)
{
    static const QSet<QStringView> voids = [] {
        QSet<QStringView> v;
        for (const char16_t *n : {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link",
                                  u"meta", u"param", u"source", u"wbr"})
            v.insert(QStringView(n));
        return v;
    }();
    return voids.contains(name);
}

// The elements open in one block, outermost first. Element has a member
// `kind` (a Kind). An element opened again is written only when something
// comes to stand in it (flush): one that closes before that is never
// written at all.
template <class Element>
class Open {
public:
    // Element e opens: what the rule closes first goes to the sink.
    template <class Sink>
    void start(Element e, Sink &sink)
    {
        before(e.kind, sink);
        flush(sink);
        m_open.push_back(std::move(e));
    }

    // An element of this kind that holds nothing (a rule, a picture) comes:
    // what the rule closes first goes to the sink.
    template <class Sink>
    void before(Kind kind, Sink &sink)
    {
        if (kind == Kind::Link) {
            if (const qsizetype k = innermost([](const Element &o) { return o.kind == Kind::Link; }); k >= 0)
                closeFrom(size_t(k), sink, false);
        } else if (kind == Kind::Block || kind == Kind::Paragraph) {
            // A paragraph with nothing but inline elements above it.
            for (qsizetype k = qsizetype(m_open.size()) - 1; k >= 0; --k) {
                const Kind open = m_open[size_t(k)].kind;
                if (open == Kind::Paragraph) {
                    closeFrom(size_t(k), sink, false);
                    break;
                }
                if (!isInline(open))
                    break;
            }
        }
    }

    // Text (or an element) comes: the elements opened again are written
    // first (sink.reopen), outermost first.
    template <class Sink>
    void flush(Sink &sink)
    {
        for (size_t j = m_open.size() - m_pending; j < m_open.size(); ++j)
            sink.reopen(m_open[j]);
        m_pending = 0;
    }

    // A close of the element that `matches` answers true for: false when
    // none is open (nothing happens); else the inner ones are closed, the
    // element itself by sink.closeTarget (sink.dropTarget when it was
    // never written), and the inner inline ones opened again when it is
    // inline.
    template <class Match, class Sink>
    bool end(Match matches, Sink &sink)
    {
        const qsizetype k = innermost(matches);
        if (k < 0)
            return false;
        closeFrom(size_t(k), sink, true);
        return true;
    }

    // The block ends: every open element is closed, innermost first.
    template <class Sink>
    void finish(Sink &sink)
    {
        for (size_t j = pendingFrom(); j-- > 0;)
            sink.close(m_open[j]);
        m_open.clear();
        m_pending = 0;
    }

    bool empty() const { return m_open.empty(); }
    // Elements opened again wait for text to be written.
    bool pending() const { return m_pending > 0; }

private:
    template <class Match>
    qsizetype innermost(Match matches) const
    {
        for (qsizetype k = qsizetype(m_open.size()) - 1; k >= 0; --k)
            if (matches(m_open[size_t(k)]))
                return k;
        return -1;
    }

    // Elements at or above this index are opened again but not written.
    size_t pendingFrom() const { return m_open.size() - m_pending; }

    template <class Sink>
    void closeFrom(size_t k, Sink &sink, bool closedByText)
    {
        const size_t written = pendingFrom();
        for (size_t j = m_open.size(); j-- > k + 1;)
            if (j < written)
                sink.close(m_open[j]);
        if (k >= written) {
            if (closedByText)
                sink.dropTarget(m_open[k]);
        } else if (closedByText)
            sink.closeTarget(m_open[k]);
        else
            sink.close(m_open[k]);
        const bool reopen = isInline(m_open[k].kind);
        std::vector<Element> inner(std::make_move_iterator(m_open.begin() + qsizetype(k) + 1),
                                   std::make_move_iterator(m_open.end()));
        m_open.resize(k);
        m_pending = 0;  // every element not written was above k
        if (!reopen)
            return;
        for (Element &e : inner) {
            if (!isInline(e.kind))
                continue;
            m_open.push_back(std::move(e));
            ++m_pending;
        }
    }

    std::vector<Element> m_open;
    size_t m_pending = 0;
};

}  // namespace nesting
