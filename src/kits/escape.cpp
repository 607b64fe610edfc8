#include "kits/escape.h"

#include "kits/htmlentities.h"

#include <algorithm>

namespace escape {

namespace {

bool xmlChar(char32_t c)
{
    return isXmlChar(c);
}

// The code point at text[*i] (a surrogate pair whole, *i then on its
// second half); a lone surrogate half as it stands.
char32_t codeAt(const QString &text, qsizetype *i)
{
    const QChar c = text[*i];
    if (c.isHighSurrogate() && *i + 1 < text.size() && text[*i + 1].isLowSurrogate()) {
        ++*i;
        return QChar::surrogateToUcs4(c, text[*i]);
    }
    return c.unicode();
}

// text[*i] (a surrogate pair whole) into XML: a blank for a character
// every page writes as one, left out when XML cannot hold it.
void appendXmlChar(QString &out, const QString &text, qsizetype *i)
{
    const qsizetype from = *i;
    const char32_t c = codeAt(text, i);
    if (shownAsBlank(c))
        out += u' ';
    else if (xmlChar(c))
        out += QStringView(text).mid(from, *i + 1 - from);
}

bool asciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool hexDigit(QChar c)
{
    return asciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int digitValue(QChar c)
{
    if (asciiDigit(c))
        return c.unicode() - u'0';
    return (c.unicode() | 0x20) - u'a' + 10;
}

// What stands at text[at], an "&": a named reference ("&name;") or a
// numeric one ("&#8212;", "&#x2014;"), each with its ";", or neither.
struct Reference {
    enum Kind { None, Named, Numeric } kind = None;
    qsizetype length = 0;  // "&" to ";" inclusive
    QStringView name;      // of a named reference
    // The characters it stands for: a named one's (none when HTML knows
    // no such name), a numeric one's character as HTML reads its number
    // (kBeyond beyond Unicode).
    htmlentities::Codes codes;
    bool upperX = false;   // "&#X...;", which XML does not take
    bool read = false;     // a numeric one whose character is not its number (Windows-1252)
};

constexpr char32_t kBeyond = 0x110000;

Reference referenceAt(const QString &text, qsizetype at)
{
    const qsizetype n = text.size();
    qsizetype i = at + 1;
    if (i < n && text[i] == u'#') {
        ++i;
        const bool hex = i < n && (text[i] == u'x' || text[i] == u'X');
        const bool upperX = hex && text[i] == u'X';
        if (hex)
            ++i;
        const qsizetype digits = i;
        char32_t code = 0;
        while (i < n && (hex ? hexDigit(text[i]) : asciiDigit(text[i]))) {
            code = std::min<char32_t>(kBeyond, code * (hex ? 16 : 10) + char32_t(digitValue(text[i])));
            ++i;
        }
        if (i == digits || i >= n || text[i] != u';')
            return {};
        const char32_t shown = htmlentities::numeric(code);
        return {Reference::Numeric, i + 1 - at, {}, {shown, 0}, upperX, shown != code};
    }
    const qsizetype start = i;
    if (i >= n || !asciiLetter(text[i]))
        return {};
    while (i < n && (asciiLetter(text[i]) || asciiDigit(text[i])) && i - start < 32)
        ++i;
    if (i >= n || text[i] != u';')
        return {};
    const QStringView name = QStringView(text).mid(start, i - start);
    return {Reference::Named, i + 1 - at, name, htmlentities::codes(name), false};
}

// True when the reference stands for characters (not a blank): a named
// one HTML knows, a numeric one to a character a page holds (a carriage
// return, which HTML takes from no reference, is none).
bool readable(const Reference &r)
{
    return (r.kind == Reference::Named && r.codes.known())
           || (r.kind == Reference::Numeric && !shownAsBlank(r.codes.first) && xmlChar(r.codes.first)
               && r.codes.first != u'\r');
}

// The numeric reference written with the number of the character it
// shows: "&#146;" as "&#8217;".
QString numericReference(const Reference &r)
{
    return QStringLiteral("&#") + QString::number(uint(r.codes.first)) + u';';
}

// A numeric reference that every page writes as a blank: to a control
// character, a carriage return, a noncharacter, or no character at all.
bool blankReference(const Reference &r)
{
    return r.kind == Reference::Numeric && !readable(r);
}

bool xmlPredefined(QStringView name)
{
    return name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot" || name == u"apos";
}

// "&" and "<" escaped, and ">" as well when `greaterThan` is set.
QString markupEscaped(const QString &text, bool greaterThan)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>' && greaterThan)
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}
}  // namespace

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

QString htmlText(const QString &text)
{
    return markupEscaped(text, false);
}

QString htmlTextStrict(const QString &text)
{
    return markupEscaped(text, true);
}

bool plainAscii(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end && *p >= 0x20 && *p < 0x7F && *p != u'&')
        ++p;
    return p == end;
}

QString htmlCleaned(const QString &html)
{
    // Most text needs no change (its references are sound): it is only
    // copied from the first change on.
    QString out;
    qsizetype done = 0;
    auto change = [&](qsizetype at, qsizetype resume, QStringView with) {
        if (out.isNull())
            out.reserve(html.size() + 16);
        out.append(QStringView(html).mid(done, at - done)).append(with);
        done = resume;
    };
    const qsizetype n = html.size();
    const char16_t *const text = reinterpret_cast<const char16_t *>(html.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        // Plain ASCII passes in a tight loop.
        while (i < n && text[i] >= 0x20 && text[i] < 0x7F && text[i] != u'&')
            ++i;
        if (i == n)
            break;
        const char16_t c = text[i];
        if (c == u'&') {
            const Reference r = referenceAt(html, i);
            if (blankReference(r))
                change(i, i + r.length, u" ");
            else if (!readable(r))
                change(i, i + 1, u"&amp;");
            else if (r.read)
                change(i, i + r.length, numericReference(r));
            if (r.kind != Reference::None)
                i += r.length - 1;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && html[i + 1].isLowSurrogate()) {
            if (shownAsBlank(QChar::surrogateToUcs4(c, html[i + 1].unicode())))
                change(i, i + 2, u" ");
            ++i;
        } else if (QChar::isSurrogate(c)) {
            change(i, i + 1, {});
        } else if (shownAsBlank(c)) {
            change(i, i + 1, u" ");
        }
    }
    if (out.isNull())
        return html;
    out.append(QStringView(html).mid(done));
    return out;
}

QString htmlAttribute(const QString &text)
{
    QString out = htmlCleaned(text);
    if (out.contains(u'"'))
        out.replace(u'"', QStringLiteral("&quot;"));
    if (out.contains(u'>'))
        out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

QString jsString(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\'': out += QStringLiteral("\\'"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'<': out += QStringLiteral("\\u003C"); break;
        case 0x2028: out += QStringLiteral("\\u2028"); break;
        case 0x2029: out += QStringLiteral("\\u2029"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

namespace {
// The "&" at *i in XML: a numeric reference to a character XML holds or
// one of XML's own named ones as it stands ("&#X" written "&#x"), another
// named one HTML knows as the numbers of its characters, a reference to a
// character every page writes as a blank a blank, else "&amp;". Moves *i
// to the reference's last character.
void appendXmlReference(QString &out, const QString &text, qsizetype *i)
{
    const Reference r = referenceAt(text, *i);
    if (blankReference(r)) {
        out += u' ';
    } else if (!readable(r)) {
        out += QStringLiteral("&amp;");
        return;
    } else if (r.read) {
        out += numericReference(r);
    } else if (r.kind == Reference::Numeric || xmlPredefined(r.name)) {
        out += QStringView(text).mid(*i, r.length);
        if (r.upperX)
            out[out.size() - r.length + 2] = u'x';
    } else {
        for (const char32_t code : {r.codes.first, r.codes.second})
            if (code != 0)
                out += QStringLiteral("&#") + QString::number(uint(code)) + u';';
    }
    *i += r.length - 1;
}
}  // namespace

QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&': appendXmlReference(out, text, &i); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default: appendXmlChar(out, text, &i);
        }
    }
    return out;
}

namespace {
// True when the text holds a character that an XML writer must change:
// "&", "<", ">", '"', a control, a surrogate or a noncharacter.
bool needsXmlCare(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'<' || u == u'>' || u == u'"' || isControl(u) || (u >= 0xD800 && u <= 0xDFFF)
            || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE)
            return true;
    }
    return false;
}
}  // namespace

QString xmlFromHtmlText(const QString &htmlText)
{
    const QString &text = htmlText;
    if (!needsXmlCare(text))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'&') {
            appendXmlReference(out, text, &i);
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else {
            appendXmlChar(out, text, &i);
        }
    }
    return out;
}

QString decodedReferences(const QString &htmlValue)
{
    const QString &text = htmlValue;
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const Reference r = referenceAt(text, i);
        if (blankReference(r)) {
            out += u' ';
        } else if (readable(r)) {
            for (const char32_t code : {r.codes.first, r.codes.second})
                if (code != 0)
                    out += QString::fromUcs4(&code, 1);
        } else {
            out += u'&';
            continue;
        }
        i += r.length - 1;
    }
    return out;
}

QString xmlAttributeValue(const QString &plain)
{
    if (!needsXmlCare(plain))
        return plain;
    QString out;
    out.reserve(plain.size() + 16);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        switch (plain[i].unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default: appendXmlChar(out, plain, &i);
        }
    }
    return out;
}

bool hasUriScheme(const QString &reference)
{
    if (reference.isEmpty() || !asciiLetter(reference[0]))
        return false;
    for (qsizetype i = 1; i < reference.size(); ++i) {
        const QChar c = reference[i];
        if (c == u':')
            return true;
        if (!(asciiLetter(c) || asciiDigit(c) || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return false;
}

QString uriEncoded(const QString &reference)
{
    static const QByteArray allowed = QByteArrayLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?@!$&'()*+,;=");
    auto hex = [](QChar c) {
        return asciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    QString out;
    out.reserve(reference.size() + 16);
    bool fragment = false;
    const QString &r = reference;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const QChar c = r[i];
        if (c == u'#' && !fragment) {
            fragment = true;
            out += c;
        } else if (c == u'%' && i + 2 < r.size() && hex(r[i + 1]) && hex(r[i + 2])) {
            out += c;
        } else if (c.unicode() < 128 && allowed.contains(char(c.unicode()))) {
            out += c;
        } else {
            qsizetype len = c.isHighSurrogate() && i + 1 < r.size() && r[i + 1].isLowSurrogate() ? 2 : 1;
            QString one = r.mid(i, len);
            if (len == 1 && c.isSurrogate())
                one = QString(QChar(0xFFFD));
            for (const char byte : one.toUtf8())
                out += u'%' + QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0');
            i += len - 1;
        }
    }
    return out;
}

QString idText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype from = i;
        const char32_t c = codeAt(text, &i);
        if (QChar::isSpace(c) || shownAsBlank(c) || QChar::isSurrogate(c))
            out += u'_';
        else
            out += QStringView(text).mid(from, i + 1 - from);
    }
    return out;
}

QString caption(const QString &text)
{
    QString shown = text;
    shown.replace(u'&', QStringLiteral("&&"));
    return shown;
}

QString fromCaption(const QString &caption)
{
    QString text = caption;
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text;
}

}  // namespace escape
