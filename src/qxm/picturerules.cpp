#include "qxm/picturerules.h"

#include "kits/escape.h"
#include "kits/textops.h"
#include "kits/typography.h"

#include <QUrl>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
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
    const auto [from, to] = typography::pictureAddressSpan(text);
    if (from < 0)
        return {};
    return text.mid(from, to - 3 - from) + QStringLiteral("jpg");
}

QString nameOfAddress(const QString &address)
{
    return afterSlashes(address, 8);
}

namespace {

// Where the authority of an address begins (after its "//") and ends (at
// its first "/", "?", "#" or backslash, where a browser ends it); -1
// without "://".
std::pair<qsizetype, qsizetype> authorityAsRead(QStringView address)
{
    const qsizetype colon = address.indexOf(QLatin1String("://"));
    if (colon < 0)
        return {-1, -1};
    qsizetype to = colon + 3;
    while (to < address.size() && address[to] != u'/' && address[to] != u'?' && address[to] != u'#'
           && address[to] != u'\\')
        ++to;
    return {colon + 3, to};
}

}  // namespace

namespace {

// True for a character a reader takes for "@": the ASCII one and the
// full-width and small forms, which UTS #46 maps to it.
bool atSign(char32_t c)
{
    return c == u'@' || c == 0xFF20 || c == 0xFE6B;
}

// The length of the character reference at address[at] as a page reads
// it ("&#64;", "&commat;"), and the characters it stands for; 0 when none
// starts there.
std::pair<qsizetype, QString> referenceAt(QStringView address, qsizetype at)
{
    if (address[at] != u'&')
        return {0, {}};
    const qsizetype semicolon = address.indexOf(u';', at);
    if (semicolon < 0 || semicolon - at > 32)
        return {0, {}};
    const QString reference = address.mid(at, semicolon + 1 - at).toString();
    QString read = escape::decodedReferences(reference);
    return read == reference ? std::pair<qsizetype, QString>{0, {}} : std::pair{reference.size(), std::move(read)};
}

}  // namespace

std::pair<qsizetype, qsizetype> userInfoSpan(QStringView address)
{
    const qsizetype colon = address.indexOf(QLatin1String("://"));
    if (colon < 0)
        return {0, 0};
    // The authority as the most it can be read to be: up to the first "/",
    // "?" or "#" (a backslash ends it where the address is read as typed,
    // but not where it is written percent-encoded), over character
    // references; its last "@" in any form ends the user info.
    const qsizetype from = colon + 3;
    qsizetype to = 0;
    for (qsizetype i = from; i < address.size(); ++i) {
        const char16_t c = address[i].unicode();
        if (c == u'/' || c == u'?' || c == u'#')
            break;
        if (atSign(c)) {
            to = i + 1;
        } else if (const auto [length, read] = referenceAt(address, i); length > 0) {
            i += length - 1;
            if (read.size() == 1 && atSign(read[0].unicode()))
                to = i + 1;
        }
    }
    return to == 0 ? std::pair<qsizetype, qsizetype>{0, 0} : std::pair<qsizetype, qsizetype>{from, to};
}

QString withoutUserInfo(const QString &address)
{
    const auto [from, to] = userInfoSpan(address);
    return from == to ? address : address.left(from) + address.mid(to);
}

QString withoutPictureUserInfo(const QString &text)
{
    const auto [http, end] = typography::pictureAddressSpan(text);
    if (http < 0)
        return text;
    const auto [from, to] = userInfoSpan(QStringView(text).mid(http, end - http));
    return from == to ? text : QString(text).remove(http + from, to - from);
}

namespace {

char32_t codeAt(QStringView s, qsizetype i)
{
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    return s[i].unicode();
}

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

bool has(UChar32 c, UProperty property)
{
    return u_hasBinaryProperty(c, property);
}

// Punctuation that ends a sentence in any script: the terminal
// punctuation of Unicode (". , ; : ! ?" and "。 ， 、 ！ ？ ؟ ،" and their
// kin), the ellipses, and the abbreviation marks of Thai and Lao ("ฯ",
// "ຯ", letters to Unicode, which end a word as an ellipsis does).
bool endsSentence(char32_t c)
{
    return has(UChar32(c), UCHAR_TERMINAL_PUNCTUATION) || c == 0x2026 || c == 0x2025 || c == 0x0E2F || c == 0x0EAF;
}

// How a mark at the end of an address stands to it: the address's own
// (the characters of a URL's syntax, letters, digits...), a mark that
// may close one opened before it in the address (`openers`), or one
// that belongs to the sentence around it whatever stands before.
struct Trailing {
    enum Kind { Own, Closes, Sentence } kind = Own;
    std::vector<char32_t> openers = {};
};
Trailing trailingOf(char32_t c)
{
    if (endsSentence(c))
        return {Trailing::Sentence};
    switch (c) {
    // The characters of a URL's own syntax.
    case u'/': case u'#': case u'%': case u'&': case u'@': case u'\\':
        return {};
    // Marks that close what the same mark opened: quotes, and the marks
    // of emphasis and code.
    case u'"': case u'\'': case u'*': case u'~': case u'`': case 0xFF02: case 0xFF07:
        return {Trailing::Closes, {c}};
    case u'>': return {Trailing::Closes, {u'<'}};
    case 0x201D: return {Trailing::Closes, {0x201C, 0x201E}};  // ” after “ or „
    case 0x2019: return {Trailing::Closes, {0x2018, 0x201A}};  // ’ after ‘ or ‚
    default: break;
    }
    switch (u_charType(UChar32(c))) {
    case U_END_PUNCTUATION:
    case U_FINAL_PUNCTUATION: {
        // Its paired bracket, or its mirror image (» after «, › after ‹);
        // none for a closing mark that has no partner.
        const UChar32 paired = u_getBidiPairedBracket(UChar32(c));
        const UChar32 mirror = u_charMirror(UChar32(c));
        if (paired != UChar32(c))
            return {Trailing::Closes, {char32_t(paired)}};
        if (mirror != UChar32(c))
            return {Trailing::Closes, {char32_t(mirror)}};
        return {Trailing::Closes};
    }
    case U_INITIAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
        // An opening quotation mark opens nothing at the end ("„", "‟");
        // a prime, a section sign or an inverted mark is no URL's either.
        return {Trailing::Sentence};
    case U_START_PUNCTUATION:
        return {has(UChar32(c), UCHAR_QUOTATION_MARK) ? Trailing::Sentence : Trailing::Own};
    default:
        return {};
    }
}

// True when the closing mark c at the end of s closes a mark opened in s
// before it (for a mark that opens and closes alike: the one before it).
bool closesInside(QStringView s, char32_t c, const std::vector<char32_t> &openers)
{
    int open = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char32_t here = codeAt(s, i);
        if (here > 0xFFFF)
            ++i;
        if (std::find(openers.cbegin(), openers.cend(), here) != openers.cend() && (here != c || open == 0))
            ++open;
        else if (here == c && open > 0)
            --open;
    }
    return open > 0;
}

// The address without what ends the sentence it stands in or closes what
// opened before it: sentence punctuation of any script, the closing,
// final and other punctuation of Unicode, and a closing quotation mark,
// bracket or mark of emphasis that closes nothing opened in the address,
// as long as one of them ends it.
QStringView withoutTrailingPunctuation(QStringView address)
{
    qsizetype end = address.size();
    while (end > 0) {
        const char32_t c = codeBefore(address, end);
        const qsizetype width = widthBefore(address, end);
        const Trailing t = trailingOf(c);
        if (t.kind == Trailing::Own
            || (t.kind == Trailing::Closes && closesInside(address.left(end - width), c, t.openers)))
            break;
        end -= width;
    }
    return address.left(end);
}

// What ends an address where it stands: a blank (white space of any kind,
// a line or paragraph separator, a control character, which the pages
// show as a blank, and the characters that look blank: the braille
// blank, the Hangul fillers), or an invisible character (a bidirectional
// control, a joiner, the soft hyphen, the interlinear annotation marks
// and every other format or default-ignorable character). The blanks of
// ASCII are the callers' to end the address at (a web picture's address
// runs over them to its ".jpg"): they are percent-encoded.
enum class Stop { None, Blank, Invisible };
Stop stopOf(char32_t c)
{
    const UChar32 u = UChar32(c);
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f')
        return Stop::None;
    if (has(u, UCHAR_WHITE_SPACE) || u_charType(u) == U_CONTROL_CHAR || c == 0x2800 || c == 0x115F || c == 0x1160
        || c == 0x3164 || c == 0xFFA0)
        return Stop::Blank;
    if (has(u, UCHAR_BIDI_CONTROL) || u_charType(u) == U_FORMAT_CHAR || has(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return Stop::Invisible;
    return Stop::None;
}

bool joiner(char32_t c)
{
    return c == 0x200C || c == 0x200D;
}

// Where the address ends: at its first blank or invisible character; -1
// when an invisible character stands in its authority, where the host the
// text shows runs on over it (a joiner excepted: IDNA judges joiners by
// the script around them).
qsizetype addressEnd(QStringView typed, qsizetype authorityFrom)
{
    bool inAuthority = true;
    for (qsizetype i = authorityFrom; i < typed.size(); ++i) {
        const char32_t c = codeAt(typed, i);
        if (c == u'/' || c == u'?' || c == u'#' || c == u'\\')
            inAuthority = false;
        switch (stopOf(c)) {
        case Stop::Blank:
            return i;
        case Stop::Invisible:
            if (!inAuthority)
                return i;
            if (!joiner(c))
                return -1;
            break;
        case Stop::None:
            break;
        }
        if (c > 0xFFFF)
            ++i;
    }
    return typed.size();
}

// True for a host a browser reads as an IPv4 address: its last label (a
// final "." aside) a number, in decimal or "0x" hex.
bool endsInANumber(QStringView host)
{
    if (host.endsWith(u'.'))
        host.chop(1);
    const QStringView last = host.mid(host.lastIndexOf(u'.') + 1);
    if (last.isEmpty())
        return false;
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto hexDigit = [&](QChar c) { return digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    if (last.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return std::all_of(last.cbegin() + 2, last.cend(), hexDigit);
    return std::all_of(last.cbegin(), last.cend(), digit);
}

// True for four decimal numbers of 0 to 255 without leading zeros and no
// final ".": the one form of an IPv4 address that a browser opens as
// written and a checker takes ("1.2.3", "0x7f.1", "010.0.0.1" and
// "2130706433" lead elsewhere than they read; "127.0.0.1." is no host of
// a valid URL).
bool dottedQuad(QStringView host)
{
    const QList<QStringView> parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QStringView part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || part.size() > 3 || n > 255 || (part.size() > 1 && part[0] == u'0') || !part[0].isDigit())
            return false;
    }
    return true;
}

// IDNA as browsers read hosts: UTS #46 without its STD3 rules, as the URL
// standard takes it; the bidirectional rule checked, and the characters
// IDNA allows only in a context of their own: the joiners, and the marks
// of its contextual rules (the middle dot between two "l" as in
// "col·legi", "・" in a label of Japanese letters, the Hebrew geresh and
// gershayim after a Hebrew letter, the Greek lower numeral sign before a
// Greek one, Arabic-Indic digits unmixed with the extended ones).
UIDNA *uts46()
{
    static UIDNA *const idna = [] {
        UErrorCode e = U_ZERO_ERROR;
        UIDNA *u = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_CHECK_CONTEXTO
                                       | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                   &e);
        return U_SUCCESS(e) ? u : nullptr;
    }();
    return idna;
}

// The host as IDNA writes it, in ASCII (toAscii) or in its own letters
// with its punycode labels read (else); empty when IDNA refuses it. Hyphens
// stand wherever a label has them, as browsers take them ("r3---sn-x",
// "-lead").
QString idnaForm(const QString &host, bool toAscii)
{
    UIDNA *const idna = uts46();
    if (!idna || host.isEmpty())
        return {};
    std::vector<char16_t> out(size_t(host.size()) * 4 + 64);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode e = U_ZERO_ERROR;
    const auto convert = toAscii ? uidna_nameToASCII : uidna_nameToUnicode;
    const int32_t n = convert(idna, reinterpret_cast<const UChar *>(host.utf16()), int32_t(host.size()),
                              reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &info, &e);
    const uint32_t hyphens = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if (U_FAILURE(e) || (info.errors & ~hyphens) != 0)
        return {};
    return QString::fromUtf16(out.data(), n);
}

// ICU's spoof checker as browsers judge the labels of a host: UTS #39's
// highly restrictive level (the letters of one script, or Latin with
// Han, Hiragana and Katakana, with Han and Bopomofo, or with Han and
// Hangul) and its check of mixed numbers (digits of one system only),
// those checks alone; and its confusable data. Null when ICU
// cannot give it: every host beyond ASCII is then refused.
const USpoofChecker *spoofChecker()
{
    static USpoofChecker *const checker = [] {
        UErrorCode e = U_ZERO_ERROR;
        USpoofChecker *s = uspoof_open(&e);
        if (U_FAILURE(e))
            return static_cast<USpoofChecker *>(nullptr);
        uspoof_setChecks(s, USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS, &e);
        uspoof_setRestrictionLevel(s, USPOOF_HIGHLY_RESTRICTIVE);
        if (U_FAILURE(e)) {
            uspoof_close(s);
            return static_cast<USpoofChecker *>(nullptr);
        }
        return s;
    }();
    return checker;
}

// A label of a host, its characters as code points.
using Label = std::vector<char32_t>;

// The labels of a host: split at "." and, in a host as typed, at the
// other full stops UTS #46 maps to it ("。", "．", "｡").
std::vector<Label> labelsOf(QStringView host, bool typed)
{
    std::vector<Label> labels(1);
    for (qsizetype i = 0; i < host.size(); ++i) {
        const char32_t c = codeAt(host, i);
        if (c > 0xFFFF)
            ++i;
        if (c == u'.' || (typed && (c == 0x3002 || c == 0xFF0E || c == 0xFF61)))
            labels.emplace_back();
        else
            labels.back().push_back(c);
    }
    return labels;
}

// "/", ":", ".", "@", "?", "#" and the backslash: the marks that part an
// address's host from what comes before and after it.
bool syntaxMark(char32_t c)
{
    return c == u'/' || c == u':' || c == u'.' || c == u'@' || c == u'?' || c == u'#' || c == u'\\';
}

// True for a combining mark drawn across the letter before it: a stroke,
// a slash, a backslash, a ring or an arrow through it ("k̸", k with
// U+0338, reads as "k/").
bool overlayMark(char32_t c)
{
    return (c >= 0x0334 && c <= 0x0338) || c == 0x20D2 || c == 0x20D3 || (c >= 0x20D8 && c <= 0x20DA) || c == 0x20E5
           || c == 0x20E6 || c == 0x20EA || c == 0x20EB;
}

// The look-alikes ICU's confusable data does not give: "ˀ" U+02C0 and "ʡ"
// U+02A1 read as "?", "ꞏ" U+A78F (whose skeleton is the middle dot) as
// ".". The middle dot itself is no such mark: letters hold it ("ŀ", the
// Canadian syllabics), and IDNA allows it between two "l" alone.
bool namedLookAlike(char32_t c)
{
    return c == 0x02C0 || c == 0x02A1 || c == 0xA78F;
}

// True when ICU's confusable data takes the text for one that holds a mark
// of an address's syntax: its skeleton holds one.
bool skeletonHoldsSyntax(const icu::UnicodeString &text, const USpoofChecker *checker)
{
    char16_t skeleton[64];
    UErrorCode e = U_ZERO_ERROR;
    const int32_t n = uspoof_getSkeleton(checker, 0, text.getBuffer(), text.length(),
                                         reinterpret_cast<UChar *>(skeleton), 64, &e);
    if (U_FAILURE(e))
        return true;
    return std::any_of(skeleton, skeleton + n, [](char16_t k) { return syntaxMark(k); });
}

// True for a character that reads as a mark of an address's syntax: as
// typed, in its upper or its lower case, or in its compatibility
// decomposition, its skeleton under ICU's confusable data holds "/", ":",
// ".", "@", "?", "#" or a backslash ("∕" U+2215 and "ノ" U+30CE for "/",
// "ː" U+02D0 for ":", "ꓸ" U+A4F8 for ".", "ʔ" U+0294 for "?"; the data
// lists most in one case and form alone: "Ɂ" U+0241 and "ɂ" U+0242 both
// read as "?", "ﾉ" U+FF89 is "ノ"); or one of those forms is or holds a
// mark drawn across a letter (overlayMark) or a look-alike the data does
// not give (namedLookAlike). Every character beyond ASCII is one when the
// data cannot be had.
bool readsAsSyntax(char32_t c)
{
    if (c < 0x80)
        return syntaxMark(c);
    const USpoofChecker *const checker = spoofChecker();
    UErrorCode e = U_ZERO_ERROR;
    const icu::Normalizer2 *const nfkd = icu::Normalizer2::getNFKDInstance(e);
    if (!checker || U_FAILURE(e))
        return true;
    const icu::UnicodeString typed{UChar32(c)};
    icu::UnicodeString forms[] = {typed, typed, typed, nfkd->normalize(typed, e)};
    forms[1].toUpper(icu::Locale::getRoot());
    forms[2].toLower(icu::Locale::getRoot());
    if (U_FAILURE(e))
        return true;
    for (const icu::UnicodeString &form : forms) {
        for (int32_t i = 0; i < form.length(); i = form.moveIndex32(i, 1)) {
            const char32_t k = char32_t(form.char32At(i));
            if (overlayMark(k) || namedLookAlike(k))
                return true;
        }
        if (skeletonHoldsSyntax(form, checker))
            return true;
    }
    return false;
}

// readsAsSyntax, each answer for a character of the Basic Multilingual
// Plane kept once found (the threads that convert share them: each would
// find the same).
bool looksLikeSyntax(char32_t c)
{
    if (c > 0xFFFF)
        return readsAsSyntax(c);
    static std::array<std::atomic<std::uint8_t>, 0x10000> known;  // 0: not yet asked, 1: no, 2: yes
    std::uint8_t answer = known[c].load(std::memory_order_relaxed);
    if (answer == 0) {
        answer = readsAsSyntax(c) ? 2 : 1;
        known[c].store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
}

UScriptCode scriptOf(char32_t c)
{
    UErrorCode e = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &e);
}

bool letter(char32_t c)
{
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK) != 0;
}

bool combiningMark(char32_t c)
{
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_M_MASK) != 0;
}

bool japanese(char32_t c)
{
    return uscript_hasScript(UChar32(c), USCRIPT_KATAKANA) || uscript_hasScript(UChar32(c), USCRIPT_HIRAGANA)
           || uscript_hasScript(UChar32(c), USCRIPT_HAN);
}

// True for the few look-alikes (looksLikeSyntax) that are letters of a
// script, where label[i] stands as one: Katakana "ノ" (or its half-width
// form "ﾉ") in a label of Japanese letters and no Latin one ("ノート";
// beside Latin it reads as "/"); a visarga after a letter of its own script, over the letter's
// marks (Devanagari "दुःख", Gujarati "દુઃખ"); an Arabic-Indic zero ("٠",
// "۰") in a label that holds an Arabic letter ("مثال١٠٠"). Any other,
// whatever stands beside it, reads as the mark it looks like.
bool letterOfItsOwnScript(const Label &label, size_t i)
{
    const auto holds = [&label](auto what) { return std::any_of(label.cbegin(), label.cend(), what); };
    switch (label[i]) {
    case 0x30CE:  // ノ
    case 0xFF89:  // ﾉ
        return !holds([](char32_t c) { return letter(c) && scriptOf(c) == USCRIPT_LATIN; })
               && holds([](char32_t c) { return letter(c) && japanese(c) && !looksLikeSyntax(c); });
    case 0x0903:    // Devanagari visarga
    case 0x0A83: {  // Gujarati visarga
        const UScriptCode own = scriptOf(label[i]);
        for (size_t k = i; k-- > 0;) {
            const char32_t c = label[k];
            if (scriptOf(c) != own || looksLikeSyntax(c))
                return false;
            if (letter(c))
                return true;
            if (!combiningMark(c))
                return false;
        }
        return false;
    }
    case 0x0660:  // ٠
    case 0x06F0:  // ۰
        return holds([](char32_t c) { return letter(c) && scriptOf(c) == USCRIPT_ARABIC; });
    default:
        return false;
    }
}

// True when no character of the label reads as a mark of an address's
// syntax (looksLikeSyntax) but a letter standing as one of its own script
// (letterOfItsOwnScript).
bool noLookAlike(const Label &label)
{
    for (size_t i = 0; i < label.size(); ++i)
        if (looksLikeSyntax(label[i]) && !letterOfItsOwnScript(label, i))
            return false;
    return true;
}

// True when the label's letters are of the scripts one label may mix and
// its digits of one system (spoofChecker): "pаypal" with a Cyrillic "а",
// "gοοgle" with Greek "ο" and "বাংলা৪4" with a Bengali four beside an
// ASCII one are not; "аррӏе", all Cyrillic, is.
bool scriptsAllowed(const Label &label)
{
    const USpoofChecker *const checker = spoofChecker();
    if (!checker)
        return false;
    const QString text = QString::fromUcs4(label.data(), qsizetype(label.size()));
    UErrorCode e = U_ZERO_ERROR;
    icu::LocalUSpoofCheckResultPointer result(uspoof_openCheckResult(&e));
    uspoof_check2(checker, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), result.getAlias(), &e);
    const int32_t failed = uspoof_getCheckResultChecks(result.getAlias(), &e);
    return U_SUCCESS(e) && (failed & (USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS)) == 0;
}

// A mark that IDNA allows only in its context, which it has checked
// (uts46): "·", "͵", "׳", "״", "・".
bool contextualMark(char32_t c)
{
    return c == 0x00B7 || c == 0x0375 || c == 0x05F3 || c == 0x05F4 || c == 0x30FB;
}

// True when a label of a host in its own letters (IDNA's mapping done,
// punycode read) is what a label is made of and reads as itself: letters,
// combining marks, digits, "-", "_", the joiners and contextual marks IDNA
// took; no look-alike of a mark of an address (noLookAlike); letters of
// scripts a label may mix (scriptsAllowed); and not digits of another
// script than ASCII's without a letter ("١٢٣", "۱۹۲۰۱۶۸۰۱۰۱", which reads
// as a dotted address).
bool soundLabel(const Label &label)
{
    bool foreignDigit = false, anyLetter = false;
    for (const char32_t c : label) {
        if (c < 0x80) {
            const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                               || c == u'-' || c == u'_';
            if (!plain)
                return false;
            anyLetter = anyLetter || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
            continue;
        }
        if (joiner(c) || contextualMark(c))
            continue;
        const uint32_t kind = U_GET_GC_MASK(UChar32(c));
        if ((kind & (U_GC_L_MASK | U_GC_MN_MASK | U_GC_MC_MASK | U_GC_ND_MASK)) == 0)
            return false;
        foreignDigit = foreignDigit || (kind & U_GC_ND_MASK) != 0;
        anyLetter = anyLetter || (kind & U_GC_L_MASK) != 0;
    }
    return (anyLetter || !foreignDigit) && noLookAlike(label) && scriptsAllowed(label);
}

// True when the host reads as the host it is: every label of it in its
// own letters sound (soundLabel), and no look-alike of a mark of an
// address in the labels as typed either (a capital "Ɂ" reads as "?", and
// IDNA maps it to a small "ɂ" that does not). The host is judged before
// punycode: in the punycode form such marks ("∕" U+2215, "⁄", "꞉") have
// become letters, and the text would show "bank.example∕evil.example"
// while the link opened another host.
bool readsAsItself(const QString &typedHost, const QString &unicodeHost)
{
    if (unicodeHost.isEmpty())
        return false;
    const std::vector<Label> typed = labelsOf(typedHost, true), own = labelsOf(unicodeHost, false);
    return std::all_of(typed.cbegin(), typed.cend(), noLookAlike) && std::all_of(own.cbegin(), own.cend(), soundLabel);
}

// The host in ASCII as a browser reads it: IDNA's form (uts46, idnaForm).
// Empty when IDNA refuses it, when its mapped form holds anything but
// letters, digits, "-", "_" and "." (a full-width "＠" maps to "@", "："
// to ":", "／" to "/", an ideographic space to a blank: the text then
// shows one host and the address names another), when it does not read
// as the host it is (readsAsItself: a look-alike slash, colon or dot,
// mixed scripts in a label), or when a browser reads it as an IPv4
// address other than as written. An ASCII host stays as written.
QString hostInAscii(const QString &host)
{
    const QString mapped = idnaForm(host, true);
    const bool sound = !mapped.isEmpty() && std::all_of(mapped.cbegin(), mapped.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
               || u == u'_' || u == u'.';
    });
    if (!sound || (endsInANumber(mapped) && !dottedQuad(mapped)))
        return {};
    // Hosts of ASCII letters alone read as they are; punycode is read.
    if ((!ascii(host) || mapped.contains(QLatin1String("xn--"), Qt::CaseInsensitive))
        && !readsAsItself(host, idnaForm(host, false)))
        return {};
    return ascii(host) ? host : mapped;
}

// True for an IPv6 address in its brackets as written: hex digits,
// colons and dots alone (no zone, which a browser does not take), and a
// form QUrl reads.
bool ipv6Host(const QString &host)
{
    if (host.size() < 3 || !host.startsWith(u'[') || !host.endsWith(u']'))
        return false;
    for (qsizetype i = 1; i + 1 < host.size(); ++i) {
        const char16_t c = host[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':'
              || c == u'.'))
            return false;
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(host, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

// A port as written after its ":": the digits of 1 to 65535. A ":" with
// none after it is no port: the pages lose the images folder's address
// ("file:///…/images/") wherever it stands, and what follows it must not
// join the host then ("http://bankfile:///…/images/@evil.example/").
bool soundPort(QStringView digits)
{
    if (digits.size() > 5 || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    const int port = digits.toInt();
    return port >= 1 && port <= 65535;
}

}  // namespace

QString linkTarget(const QString &typed)
{
    const qsizetype colon = typed.indexOf(QLatin1String("://"));
    if (colon < 0)
        return {};
    const QStringView scheme = QStringView(typed).left(colon);
    if (scheme.compare(u"http", Qt::CaseInsensitive) != 0 && scheme.compare(u"https", Qt::CaseInsensitive) != 0)
        return {};
    const qsizetype end = addressEnd(typed, colon + 3);
    if (end < 0)
        return {};
    const QString address = withoutTrailingPunctuation(QStringView(typed).left(end)).toString();
    const auto [from, to] = authorityAsRead(address);
    if (from < 0 || to <= from)
        return {};
    const QString authority = address.mid(from, to - from);
    // User info names a host to the reader that the link does not go to.
    if (authority.contains(u'@'))
        return {};
    // The host as IDNA writes it (an IPv6 one as written, in its brackets),
    // its port as written.
    const qsizetype closing = authority.startsWith(u'[') ? authority.indexOf(u']') : 0;
    if (closing < 0)
        return {};
    const qsizetype portColon = authority.indexOf(u':', closing);
    QString host = portColon < 0 ? authority : authority.left(portColon);
    const QString port = portColon < 0 ? QString() : authority.mid(portColon);
    if (!port.isEmpty() && !soundPort(QStringView(port).mid(1)))
        return {};
    host = closing > 0 ? (ipv6Host(host) ? host : QString()) : hostInAscii(host);
    if (host.isEmpty())
        return {};
    const QString target = address.left(from) + host + port + escape::uriEncoded(address.mid(to));
    // Judged again as a browser reads it: the authority of the target is
    // the host and port, and names no one.
    const auto [tf, tt] = authorityAsRead(target);
    if (QStringView(target).mid(tf, tt - tf) != QString(host + port))
        return {};
    return target;
}

}  // namespace picturerules
