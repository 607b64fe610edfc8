#include "kits/escape.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace escape {

namespace {

// The named character entities of HTML 4 (and of the XHTML 1.1 DTD) with
// their code points, in ordinal order of their names.
struct Entity {
    const char16_t *name;
    char32_t code;
};
constexpr Entity kEntities[] = {
    {u"AElig", 198}, {u"Aacute", 193}, {u"Acirc", 194}, {u"Agrave", 192}, {u"Alpha", 913},
    {u"Aring", 197}, {u"Atilde", 195}, {u"Auml", 196}, {u"Beta", 914}, {u"Ccedil", 199},
    {u"Chi", 935}, {u"Dagger", 8225}, {u"Delta", 916}, {u"ETH", 208}, {u"Eacute", 201},
    {u"Ecirc", 202}, {u"Egrave", 200}, {u"Epsilon", 917}, {u"Eta", 919}, {u"Euml", 203},
    {u"Gamma", 915}, {u"Iacute", 205}, {u"Icirc", 206}, {u"Igrave", 204}, {u"Iota", 921},
    {u"Iuml", 207}, {u"Kappa", 922}, {u"Lambda", 923}, {u"Mu", 924}, {u"Ntilde", 209},
    {u"Nu", 925}, {u"OElig", 338}, {u"Oacute", 211}, {u"Ocirc", 212}, {u"Ograve", 210},
    {u"Omega", 937}, {u"Omicron", 927}, {u"Oslash", 216}, {u"Otilde", 213}, {u"Ouml", 214},
    {u"Phi", 934}, {u"Pi", 928}, {u"Prime", 8243}, {u"Psi", 936}, {u"Rho", 929}, {u"Scaron", 352},
    {u"Sigma", 931}, {u"THORN", 222}, {u"Tau", 932}, {u"Theta", 920}, {u"Uacute", 218},
    {u"Ucirc", 219}, {u"Ugrave", 217}, {u"Upsilon", 933}, {u"Uuml", 220}, {u"Xi", 926},
    {u"Yacute", 221}, {u"Yuml", 376}, {u"Zeta", 918}, {u"aacute", 225}, {u"acirc", 226},
    {u"acute", 180}, {u"aelig", 230}, {u"agrave", 224}, {u"alefsym", 8501}, {u"alpha", 945},
    {u"amp", 38}, {u"and", 8743}, {u"ang", 8736}, {u"aring", 229}, {u"asymp", 8776},
    {u"atilde", 227}, {u"auml", 228}, {u"bdquo", 8222}, {u"beta", 946}, {u"brvbar", 166},
    {u"bull", 8226}, {u"cap", 8745}, {u"ccedil", 231}, {u"cedil", 184}, {u"cent", 162},
    {u"chi", 967}, {u"circ", 710}, {u"clubs", 9827}, {u"cong", 8773}, {u"copy", 169},
    {u"crarr", 8629}, {u"cup", 8746}, {u"curren", 164}, {u"dArr", 8659}, {u"dagger", 8224},
    {u"darr", 8595}, {u"deg", 176}, {u"delta", 948}, {u"diams", 9830}, {u"divide", 247},
    {u"eacute", 233}, {u"ecirc", 234}, {u"egrave", 232}, {u"empty", 8709}, {u"emsp", 8195},
    {u"ensp", 8194}, {u"epsilon", 949}, {u"equiv", 8801}, {u"eta", 951}, {u"eth", 240},
    {u"euml", 235}, {u"euro", 8364}, {u"exist", 8707}, {u"fnof", 402}, {u"forall", 8704},
    {u"frac12", 189}, {u"frac14", 188}, {u"frac34", 190}, {u"frasl", 8260}, {u"gamma", 947},
    {u"ge", 8805}, {u"gt", 62}, {u"hArr", 8660}, {u"harr", 8596}, {u"hearts", 9829},
    {u"hellip", 8230}, {u"iacute", 237}, {u"icirc", 238}, {u"iexcl", 161}, {u"igrave", 236},
    {u"image", 8465}, {u"infin", 8734}, {u"int", 8747}, {u"iota", 953}, {u"iquest", 191},
    {u"isin", 8712}, {u"iuml", 239}, {u"kappa", 954}, {u"lArr", 8656}, {u"lambda", 955},
    {u"lang", 9001}, {u"laquo", 171}, {u"larr", 8592}, {u"lceil", 8968}, {u"ldquo", 8220},
    {u"le", 8804}, {u"lfloor", 8970}, {u"lowast", 8727}, {u"loz", 9674}, {u"lrm", 8206},
    {u"lsaquo", 8249}, {u"lsquo", 8216}, {u"lt", 60}, {u"macr", 175}, {u"mdash", 8212},
    {u"micro", 181}, {u"middot", 183}, {u"minus", 8722}, {u"mu", 956}, {u"nabla", 8711},
    {u"nbsp", 160}, {u"ndash", 8211}, {u"ne", 8800}, {u"ni", 8715}, {u"not", 172},
    {u"notin", 8713}, {u"nsub", 8836}, {u"ntilde", 241}, {u"nu", 957}, {u"oacute", 243},
    {u"ocirc", 244}, {u"oelig", 339}, {u"ograve", 242}, {u"oline", 8254}, {u"omega", 969},
    {u"omicron", 959}, {u"oplus", 8853}, {u"or", 8744}, {u"ordf", 170}, {u"ordm", 186},
    {u"oslash", 248}, {u"otilde", 245}, {u"otimes", 8855}, {u"ouml", 246}, {u"para", 182},
    {u"part", 8706}, {u"permil", 8240}, {u"perp", 8869}, {u"phi", 966}, {u"pi", 960},
    {u"piv", 982}, {u"plusmn", 177}, {u"pound", 163}, {u"prime", 8242}, {u"prod", 8719},
    {u"prop", 8733}, {u"psi", 968}, {u"quot", 34}, {u"rArr", 8658}, {u"radic", 8730},
    {u"rang", 9002}, {u"raquo", 187}, {u"rarr", 8594}, {u"rceil", 8969}, {u"rdquo", 8221},
    {u"real", 8476}, {u"reg", 174}, {u"rfloor", 8971}, {u"rho", 961}, {u"rlm", 8207},
    {u"rsaquo", 8250}, {u"rsquo", 8217}, {u"sbquo", 8218}, {u"scaron", 353}, {u"sdot", 8901},
    {u"sect", 167}, {u"shy", 173}, {u"sigma", 963}, {u"sigmaf", 962}, {u"sim", 8764},
    {u"spades", 9824}, {u"sub", 8834}, {u"sube", 8838}, {u"sum", 8721}, {u"sup", 8835},
    {u"sup1", 185}, {u"sup2", 178}, {u"sup3", 179}, {u"supe", 8839}, {u"szlig", 223},
    {u"tau", 964}, {u"there4", 8756}, {u"theta", 952}, {u"thetasym", 977}, {u"thinsp", 8201},
    {u"thorn", 254}, {u"tilde", 732}, {u"times", 215}, {u"trade", 8482}, {u"uArr", 8657},
    {u"uacute", 250}, {u"uarr", 8593}, {u"ucirc", 251}, {u"ugrave", 249}, {u"uml", 168},
    {u"upsih", 978}, {u"upsilon", 965}, {u"uuml", 252}, {u"weierp", 8472}, {u"xi", 958},
    {u"yacute", 253}, {u"yen", 165}, {u"yuml", 255}, {u"zeta", 950}, {u"zwj", 8205},
    {u"zwnj", 8204},
};

// The code point of a named entity, 0 when the name is none.
char32_t entityCode(QStringView name)
{
    static const QHash<QStringView, char32_t> codes = [] {
        QHash<QStringView, char32_t> h;
        h.reserve(int(std::size(kEntities)));
        for (const Entity &e : kEntities)
            h.insert(QStringView(e.name), e.code);
        return h;
    }();
    return codes.value(name, 0);
}

bool xmlChar(char32_t c)
{
    return isXmlChar(c);
}

// A character an HTML page may hold as it stands: no control but tab, line
// ends and form feed, no noncharacter, no lone surrogate half.
bool htmlChar(char32_t c)
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xC || c == 0xD;
    if (c >= 0x7F && c <= 0x9F)
        return false;
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return false;
    return isXmlChar(c);
}

// Appends text[*i] (a surrogate pair whole) when `allowed` takes it; *i
// ends on the last unit read.
void appendAllowed(QString &out, const QString &text, qsizetype *i, bool (*allowed)(char32_t))
{
    const QChar c = text[*i];
    if (c.isHighSurrogate() && *i + 1 < text.size() && text[*i + 1].isLowSurrogate()) {
        if (allowed(QChar::surrogateToUcs4(c, text[*i + 1]))) {
            out += c;
            out += text[*i + 1];
        }
        ++*i;
    } else if (!c.isSurrogate() && allowed(c.unicode())) {
        out += c;
    }
}

void appendXmlChar(QString &out, const QString &text, qsizetype *i)
{
    if (isControl(text[*i].unicode()))
        out += u' ';
    else
        appendAllowed(out, text, i, xmlChar);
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

// What stands at text[at], an "&": a named reference ("&name;"), a numeric
// one to a character XML allows ("&#8212;", "&#x2014;"), or neither.
struct Reference {
    enum Kind { None, Named, Numeric } kind = None;
    qsizetype length = 0;  // "&" to ";" inclusive
    QStringView name;      // of a named reference
};

Reference referenceAt(const QString &text, qsizetype at)
{
    const qsizetype n = text.size();
    qsizetype i = at + 1;
    if (i < n && text[i] == u'#') {
        ++i;
        const bool hex = i < n && text[i] == u'x';
        if (hex)
            ++i;
        const qsizetype digits = i;
        char32_t code = 0;
        while (i < n && (hex ? hexDigit(text[i]) : asciiDigit(text[i])) && i - digits < 8) {
            code = code * (hex ? 16 : 10) + char32_t(digitValue(text[i]));
            ++i;
        }
        if (i == digits || i >= n || text[i] != u';' || !xmlChar(code))
            return {};
        return {Reference::Numeric, i + 1 - at, {}};
    }
    const qsizetype start = i;
    if (i >= n || !asciiLetter(text[i]))
        return {};
    while (i < n && (asciiLetter(text[i]) || asciiDigit(text[i])) && i - start < 32)
        ++i;
    if (i >= n || text[i] != u';')
        return {};
    return {Reference::Named, i + 1 - at, QStringView(text).mid(start, i - start)};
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

namespace {
// True when the "&" at text[at] starts a character reference HTML knows,
// ";" included.
bool htmlReferenceAt(const QString &text, qsizetype at)
{
    const Reference r = referenceAt(text, at);
    if (r.kind == Reference::Named)
        return r.name == u"apos" || entityCode(r.name) != 0;
    if (r.kind != Reference::Numeric)
        return false;
    const QStringView digits = QStringView(text).mid(at + 2, r.length - 3);
    bool ok = false;
    const uint code = digits.startsWith(u'x') ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
    return ok && htmlChar(code);
}
}  // namespace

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
            if (!htmlReferenceAt(html, i))
                change(i, i + 1, u"&amp;");
        } else if (isControl(c)) {
            change(i, i + 1, u" ");
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && html[i + 1].isLowSurrogate()) {
            if (!htmlChar(QChar::surrogateToUcs4(c, html[i + 1].unicode())))
                change(i, i + 2, {});
            ++i;
        } else if (QChar::isSurrogate(c) || !htmlChar(c)) {
            change(i, i + 1, {});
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
// The "&" at *i in XML: a numeric reference or one of XML's own named ones
// as it stands, another named one as its number, else "&amp;". Moves *i
// to the reference's last character.
void appendXmlReference(QString &out, const QString &text, qsizetype *i)
{
    const Reference r = referenceAt(text, *i);
    const char32_t code = r.kind == Reference::Named ? entityCode(r.name) : 0;
    if (r.kind == Reference::Numeric || (r.kind == Reference::Named && xmlPredefined(r.name))) {
        out += QStringView(text).mid(*i, r.length);
        *i += r.length - 1;
    } else if (code != 0) {
        out += QStringLiteral("&#") + QString::number(uint(code)) + u';';
        *i += r.length - 1;
    } else {
        out += QStringLiteral("&amp;");
    }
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
            || u >= 0xFFFE)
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
        char32_t code = 0;
        if (r.kind == Reference::Numeric) {
            const QStringView digits = QStringView(text).mid(i + 2, r.length - 3);
            bool ok = false;
            code = digits.startsWith(u'x') ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
            if (!ok)
                code = 0;
        } else if (r.kind == Reference::Named) {
            code = r.name == u"apos" ? U'\'' : entityCode(r.name);
        }
        if (code == 0) {
            out += u'&';
            continue;
        }
        out += QString::fromUcs4(&code, 1);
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
