/*
 * Turns a block's HTML into well-formed XML in four stages. `parsed` splits the HTML into text and
 * tag tokens, `balancedTokens` closes and reopens elements through `nesting::Open` so that every
 * start has its end, and `xml` writes the tokens back out. `ebookId` and `IdMap` turn the
 * converter's ids into XML names that are each claimed once, and remember which page id each
 * converter id first received, so that "#" links can be resolved afterwards. Text is escaped when
 * it is parsed and attribute values when they are written, so each is escaped once.
 */
#include "export/ebookmarkup.h"

#include "kits/escape.h"
#include "qxm/balance.h"
#include "qxm/nesting.h"

#include <algorithm>

namespace ebookmarkup {

namespace {

bool asciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The HTML whitespace set (space, tab, newline, carriage return, form feed); a vertical tab does
// not count as space here.
bool space(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool nameChar(QChar c)
{
    return asciiLetter(c) || asciiDigit(c) || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

// An attribute name XML accepts.
bool xmlName(const QString &name)
{
    // Only ASCII is accepted, so a name with any other letter fails and its attribute is dropped.
    if (name.isEmpty() || !(asciiLetter(name[0]) || name[0] == u'_' || name[0] == u':'))
        return false;
    for (const QChar c : name)
        if (!nameChar(c))
            return false;
    return true;
}

// The tag that opens at html[at] (a "<"), or -1 when what stands there is
// no tag; *tag receives it, *end the index past its ">".
qsizetype readTag(const QString &html, qsizetype at, Token *tag)
{
    const qxm::TagHead head = qxm::tagHead(html, at);
    if (head.kind == qxm::TagHead::None)
        return -1;
    Token t;
    t.text = head.name;
    if (head.kind == qxm::TagHead::End) {
        t.kind = Token::End;
        *tag = std::move(t);
        return head.end;
    }
    // From here the tag is a start tag; a tag whose attributes run to the end of the html without
    // a ">" falls through to the -1 at the bottom.
    const qsizetype n = html.size();
    qsizetype i = head.nameEnd;
    t.kind = Token::Start;
    while (i < n) {
        const QChar c = html[i];
        if (space(c)) {
            ++i;
        } else if (c == u'>') {
            // A void element written without "/>" (`<br>`, say) is still made Empty, so it is
            // never waiting for an end tag.
            if (nesting::isVoid(t.text))
                t.kind = Token::Empty;
            *tag = std::move(t);
            return i + 1;
        } else if (c == u'/' && i + 1 < n && html[i + 1] == u'>') {
            t.kind = Token::Empty;
            *tag = std::move(t);
            return i + 2;
        } else if (c == u'/' || c == u'"' || c == u'\'' || c == u'=') {
            // Skipping the stray character keeps `<a / href=x>` reading its href.
            ++i;  // stray: no attribute starts here
        } else {
            const qsizetype from = i;
            while (i < n && !space(html[i]) && html[i] != u'=' && html[i] != u'>' && html[i] != u'/')
                ++i;
            // Names are lowercased so that `HREF` and `href` count as the same attribute for `has`
            // and for the duplicate check below.
            Attribute a{html.mid(from, i - from).toLower(), {}};
            qsizetype j = i;
            while (j < n && space(html[j]))
                ++j;
            if (j < n && html[j] == u'=') {
                ++j;
                while (j < n && space(html[j]))
                    ++j;
                if (j < n && (html[j] == u'"' || html[j] == u'\'')) {
                    const qsizetype close = html.indexOf(html[j], j + 1);
                    // An unclosed quote means the tag is not read at all, so its "<" stays in the
                    // text.
                    if (close < 0)
                        return -1;
                    a.value = html.mid(j + 1, close - j - 1);
                    j = close + 1;
                } else {
                    const qsizetype v = j;
                    while (j < n && !space(html[j]) && html[j] != u'>')
                        ++j;
                    a.value = html.mid(v, j - v);
                }
                i = j;
            }
            // Values are kept decoded here and escaped again only by `xml`, so "&amp;" does not
            // become "&amp;amp;".
            a.value = escape::decodedReferences(a.value);
            // Of two attributes with one name, the first is kept, as browsers do.
            if (xmlName(a.name) && !t.has(a.name))
                t.attributes.append(std::move(a));
        }
    }
    return -1;
}

}  // namespace

QString Token::value(QStringView name) const
{
    for (const Attribute &a : attributes)
        if (a.name == name)
            return a.value;
    return {};
}

bool Token::has(QStringView name) const
{
    for (const Attribute &a : attributes)
        if (a.name == name)
            return true;
    return false;
}

void Token::set(const QString &name, const QString &value)
{
    for (Attribute &a : attributes) {
        if (a.name == name) {
            a.value = value;
            return;
        }
    }
    attributes.append({name, value});
}

void Token::remove(QStringView name)
{
    attributes.removeIf([name](const Attribute &a) { return a.name == name; });
}

Tokens parsed(const QString &html)
{
    Tokens tokens;
    auto text = [&](qsizetype from, qsizetype to) {
        if (to > from)
            tokens.push_back({Token::Text, escape::xmlFromHtmlText(html.mid(from, to - from)), {}});
    };
    qsizetype from = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        Token tag;
        const qsizetype end = readTag(html, at, &tag);
        // The from index is left as it is, so this "<" ends up in the next text token and is
        // escaped there.
        if (end < 0)
            continue;  // a "<" of the text
        text(from, at);
        tokens.push_back(std::move(tag));
        from = end;
        // The next search starts at `end`, past the tag just read.
        at = end - 1;
    }
    text(from, html.size());
    return tokens;
}

namespace {

struct OpenTag {
    Token start;
    nesting::Kind kind;
};

struct TokenSink {
    Tokens &out;
    void close(const OpenTag &e) { out.push_back({Token::End, e.start.text, {}}); }
    void closeTarget(const OpenTag &e) { close(e); }
    void dropTarget(const OpenTag &) {}
    void reopen(const OpenTag &e)
    {
        Token again = e.start;
        // An element closed and opened again by balancing keeps its id on its first part only, so
        // the id stays unique in the page.
        again.remove(u"id");  // only the first may carry it
        out.push_back(std::move(again));
    }
};

bool blank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return space(c); });
}

}  // namespace

Tokens balancedTokens(Tokens tokens)
{
    Tokens out;
    out.reserve(tokens.size() + 4);
    TokenSink sink{out};
    nesting::Open<OpenTag> open;
    for (Token &t : tokens) {
        switch (t.kind) {
        case Token::Text:
            // Whitespace alone does not call `flush`; only text with something visible in it does.
            if (!blank(t.text))
                open.flush(sink);
            out.push_back(std::move(t));
            break;
        case Token::Empty:
            open.before(nesting::kindOf(t.text), sink);
            open.flush(sink);
            out.push_back(std::move(t));
            break;
        case Token::Start:
            // A void name written as a start tag is handled as an Empty token, so it never goes
            // onto the open list.
            if (nesting::isVoid(t.text)) {
                t.kind = Token::Empty;
                open.before(nesting::kindOf(t.text), sink);
                open.flush(sink);
                out.push_back(std::move(t));
                break;
            }
            open.start(OpenTag{t, nesting::kindOf(t.text)}, sink);
            out.push_back(std::move(t));
            break;
        case Token::End:
            // An end tag matches an open element by name alone; what `nesting::Open` does with a
            // name that has no open element is its own rule.
            open.end([&](const OpenTag &e) { return e.start.text == t.text; }, sink);
            break;
        }
    }
    open.finish(sink);
    return out;
}

QString xml(const Tokens &tokens)
{
    QString out;
    qsizetype size = 0;
    for (const Token &t : tokens)
        size += t.text.size() + 3 + t.attributes.size() * 24;
    out.reserve(size);
    for (const Token &t : tokens) {
        if (t.kind == Token::Text) {
            // Text is written as it stands because `parsed` has already made it XML text.
            out += t.text;
            continue;
        }
        out += t.kind == Token::End ? QStringLiteral("</") : QStringLiteral("<");
        out += t.text;
        for (const Attribute &a : t.attributes)
            out.append(u' ').append(a.name).append(QLatin1String("=\"")).append(escape::xmlAttributeValue(a.value)).append(u'"');
        out += t.kind == Token::Empty ? QStringLiteral(" />") : QStringLiteral(">");
    }
    return out;
}

QString balanced(const QString &html)
{
    return xml(balancedTokens(parsed(html)));
}

QString ebookId(const QString &converterId)
{
    if (converterId.isEmpty())
        return {};
    QString id;
    id.reserve(converterId.size() + 3);
    for (const QChar c : converterId) {
        // A surrogate pair keeps only its high half, which becomes one "_". For example, "1ère"
        // becomes "1_re" and then "id-1_re".
        if (c.isLowSurrogate() || (!c.isSurrogate() && !escape::isXmlChar(c.unicode())))
            continue;  // a pair gives one "_"; what XML cannot hold goes
        id += asciiLetter(c) || asciiDigit(c) || c == u'-' || c == u'_' || c == u'.' ? c : QChar(u'_');
    }
    // An id whose every character was dropped yields an empty string, just as an empty id does.
    if (id.isEmpty())
        return {};
    if (!asciiLetter(id[0]))
        id.prepend(QLatin1String("id-"));
    return id;
}

void IdMap::reserve(const QString &ebookId)
{
    m_ids.reserve(ebookId);
}

QString IdMap::claim(const QString &converterId)
{
    const QString id = m_ids.claim(ebookId(converterId));
    // Only the first successful claim of a converter id is recorded, so a "#" link leads to the
    // first element that carried that id.
    if (!id.isEmpty() && !m_first.contains(converterId))
        m_first.insert(converterId, id);
    return id;
}

QString IdMap::target(const QString &converterId) const
{
    // A converter id that was never claimed, or whose claims all came back empty, gives an empty
    // target.
    return m_first.value(converterId);
}

}  // namespace ebookmarkup
