#include "qxm/picturerules.h"

#include "kits/escape.h"
#include "kits/textops.h"

#include <QUrl>

#include <unicode/uchar.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <vector>

namespace picturerules {

namespace {

const QString jpg = QStringLiteral(".jpg");
const QString jpeg = QStringLiteral(".jpeg");
const QString png = QStringLiteral(".png");
const QString gif = QStringLiteral(".gif");

bool holds(const QString &text, const QString &what)
{
    return textops::inStr(text, what) > 0;
}

bool ascii(const QString &s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

bool namesPicture(const QString &text)
{
    return holds(text, jpg) || holds(text, png) || holds(text, gif);
}

bool pictureFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\'))
        return false;
    for (const QString &ext : {jpg, jpeg, png, gif})
        if (name.endsWith(ext, Qt::CaseInsensitive) && name.size() > ext.size())
            return true;
    return false;
}

const QStringList &fileNamePatterns()
{
    static const QStringList patterns = {u'*' + jpg, u'*' + jpeg, u'*' + png, u'*' + gif};
    return patterns;
}

QString withoutExtensions(QString name)
{
    for (const QString &ext : {jpg, jpeg, gif, png})
        name = textops::replaceFirst(name, ext, QString());
    return name;
}

QString afterSlashes(QString s, int times)
{
    for (int k = 0; k < times; ++k) {
        const qsizetype slash = s.indexOf(u'/');
        if (slash < 0)
            break;
        s = s.mid(slash + 1);
    }
    return s;
}

QString webPictureAddress(const QString &text)
{
    const QString t = textops::trim(text);
    const int http = textops::inStr(t, QStringLiteral("http"));
    if (http == 0)
        return {};
    const int dot = textops::inStr(http, t, jpg);
    if (dot == 0)
        return {};
    return t.mid(http - 1, dot - http + 1) + QStringLiteral("jpg");
}

QString nameOfAddress(const QString &address)
{
    return afterSlashes(address, 8);
}

namespace {

// Where the authority of an address begins (after its "//") and ends
// (at its first "/", "?" or "#"); -1 without "://".
std::pair<qsizetype, qsizetype> authorityOf(QStringView address)
{
    const qsizetype colon = address.indexOf(QLatin1String("://"));
    if (colon < 0)
        return {-1, -1};
    qsizetype to = colon + 3;
    while (to < address.size() && address[to] != u'/' && address[to] != u'?' && address[to] != u'#')
        ++to;
    return {colon + 3, to};
}

}  // namespace

QString withoutUserInfo(const QString &address)
{
    const auto [from, to] = authorityOf(address);
    const qsizetype at = from < 0 ? -1 : QStringView(address).left(to).lastIndexOf(u'@');
    return at < 0 || at < from ? address : address.left(from) + address.mid(at + 1);
}

namespace {

char32_t codeBefore(QStringView s, qsizetype end)
{
    if (end >= 2 && s[end - 1].isLowSurrogate() && s[end - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[end - 2], s[end - 1]);
    return s[end - 1].unicode();
}

qsizetype widthBefore(QStringView s, qsizetype end)
{
    return end >= 2 && s[end - 1].isLowSurrogate() && s[end - 2].isHighSurrogate() ? 2 : 1;
}

// Punctuation that ends a sentence in any script: the terminal
// punctuation of Unicode (". , ; : ! ?" and "。 ， 、 ！ ？ ؟ ،" and their
// kin) and the ellipses.
bool endsSentence(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_TERMINAL_PUNCTUATION) || c == 0x2026 || c == 0x2025;
}

// What closes: a closing quotation mark or bracket of any script, with
// the marks that may open what it closes (its paired bracket, its mirror
// image, the opening quotation marks of its languages; none for a closing
// mark that has no partner).
struct Closing {
    bool closes = false;
    std::vector<char32_t> openers;
};
Closing closingOf(char32_t c)
{
    switch (c) {
    case u'"': return {true, {u'"'}};
    case 0x201D: return {true, {0x201C, 0x201E}};  // ” after “ or „
    case 0x2019: return {true, {0x2018, 0x201A}};  // ’ after ‘ or ‚
    default: break;
    }
    const int type = u_charType(UChar32(c));
    if (type != U_END_PUNCTUATION && type != U_FINAL_PUNCTUATION)
        return {};
    const UChar32 paired = u_getBidiPairedBracket(UChar32(c));
    const UChar32 mirror = u_charMirror(UChar32(c));  // » after «, › after ‹
    if (paired != UChar32(c))
        return {true, {char32_t(paired)}};
    if (mirror != UChar32(c))
        return {true, {char32_t(mirror)}};
    return {true, {}};
}

// True when the closing mark c at the end of s closes a mark opened in s
// before it (for a double quote: the one before it).
bool closesInside(QStringView s, char32_t c, const std::vector<char32_t> &openers)
{
    int open = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t here = s[i].unicode();
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            here = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        if (std::find(openers.cbegin(), openers.cend(), here) != openers.cend() && (here != c || open == 0))
            ++open;
        else if (here == c && open > 0)
            --open;
    }
    return open > 0;
}

// The address without what ends the sentence it stands in or closes what
// opened before it: its last sentence punctuation of any script, and a
// last closing quotation mark or bracket that closes nothing opened in
// the address, as long as one of them ends it.
QStringView withoutTrailingPunctuation(QStringView address)
{
    qsizetype end = address.size();
    while (end > 0) {
        const char32_t c = codeBefore(address, end);
        const qsizetype width = widthBefore(address, end);
        if (endsSentence(c)) {
            end -= width;
            continue;
        }
        const Closing closing = closingOf(c);
        if (!closing.closes || closesInside(address.left(end - width), c, closing.openers))
            break;
        end -= width;
    }
    return address.left(end);
}

// True for a character of the bidirectional algorithm's own that turns
// the text after it around (LRM, RLM, ALM, the embeddings, overrides and
// isolates).
bool bidiControl(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_BIDI_CONTROL);
}

// True for a character that shows nothing: the invisible format
// characters, the joiners among them.
bool invisible(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Where the address ends: at its first bidirectional control, and after
// its host at its first invisible character (within the host IDNA judges
// them: a joiner where the host's script takes none refuses the host, a
// soft hyphen is nothing).
qsizetype visibleEnd(QStringView address, qsizetype hostFrom)
{
    bool inHost = false;
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (i == hostFrom)
            inHost = true;
        const QChar q = address[i];
        if (inHost && (q == u'/' || q == u'?' || q == u'#'))
            inHost = false;
        char32_t c = q.unicode();
        if (q.isHighSurrogate() && i + 1 < address.size() && address[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(q, address[i + 1]);
        if (bidiControl(c) || (!inHost && i >= hostFrom && invisible(c)))
            return i;
        if (c > 0xFFFF)
            ++i;
    }
    return address.size();
}

// The host in ASCII as IDNA (UTS #46: joiners and the bidirectional rule
// checked, as browsers take the host) writes it; empty when IDNA refuses
// it. An ASCII host stays as written. A label's hyphens are not judged
// (the URL standard leaves them to the host's owner: "r3---sn-x" is a
// host).
QString hostInAscii(const QString &host)
{
    static UIDNA *const idna = [] {
        UErrorCode e = U_ZERO_ERROR;
        UIDNA *u = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII
                                       | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                   &e);
        return U_SUCCESS(e) ? u : nullptr;
    }();
    if (!idna || host.isEmpty())
        return {};
    std::vector<char16_t> out(size_t(host.size()) * 4 + 64);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = uidna_nameToASCII(idna, reinterpret_cast<const UChar *>(host.utf16()), int32_t(host.size()),
                                        reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &info, &e);
    const uint32_t hyphens = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if (U_FAILURE(e) || (info.errors & ~hyphens) != 0)
        return {};
    return ascii(host) ? host : QString::fromUtf16(out.data(), n);
}

}  // namespace

QString linkTarget(const QString &typed)
{
    const qsizetype colon = typed.indexOf(QLatin1String("://"));
    if (colon < 0)
        return {};
    const QString address =
        withoutTrailingPunctuation(QStringView(typed).left(visibleEnd(typed, colon + 3))).toString();
    if (address.size() < colon + 3)
        return {};
    const QStringView scheme = QStringView(address).left(colon);
    if (scheme.compare(u"http", Qt::CaseInsensitive) != 0 && scheme.compare(u"https", Qt::CaseInsensitive) != 0)
        return {};
    const auto [from, to] = authorityOf(address);
    const QString authority = address.mid(from, to - from);
    // User info names a host to the reader that the link does not go to.
    if (authority.contains(u'@'))
        return {};
    // The host as IDNA writes it (an IPv6 one as written, in its brackets),
    // then the whole in QUrl's strict mode.
    QString host = authority;
    QString port;
    if (!authority.startsWith(u'[')) {
        const qsizetype portColon = authority.lastIndexOf(u':');
        if (portColon >= 0) {
            host = authority.left(portColon);
            port = authority.mid(portColon);
        }
        host = hostInAscii(host);
        if (host.isEmpty())
            return {};
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(host + port, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() == 0)
        return {};
    return address.left(from) + host + port + escape::uriEncoded(address.mid(to));
}

}  // namespace picturerules
