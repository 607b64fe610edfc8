/*
 * Case-insensitive text helpers on QString, with 1-based positions at the public search calls.
 * Each search first asks caseOf whether letter case can matter for its needle. inStr sends long
 * texts with ASCII needles to FoldedMatcher, a skip-table search that compares from the mark's
 * end; it sends everything else to QString::indexOf. Trimming removes only blanks, tabs, CR and
 * LF, lineEndsMade rewrites line ends, and carriedPosition maps a position across an edit by the
 * edit's shared prefix and suffix.
 */
#include "kits/textops.h"

#include <algorithm>

namespace textops {

namespace {
// Letter case can only matter for a needle that holds a letter or a
// character outside ASCII; any other needle is searched case-sensitively,
// which finds the same places faster.
Qt::CaseSensitivity caseOf(QStringView needle)
{
    for (const QChar c : needle) {
        const char16_t u = c.unicode();
        // Any character at or above 0x80 counts as possibly cased, so such a needle is always
        // searched case-insensitively.
        if (u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            return Qt::CaseInsensitive;
    }
    return Qt::CaseSensitive;
}
}  // namespace

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

namespace {
// A character as a case-insensitive search compares it with an ASCII one:
// ASCII letters fold to small ones, and the only two other characters
// that fold to an ASCII character (long s, Kelvin sign) fold to it too.
inline char16_t fold(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    if (c == 0x017F)
        return u's';
    if (c == 0x212A)
        return u'k';
    return c;
}

// Below this many characters Qt's own search is as quick as making a
// skip table.
constexpr qsizetype kLongText = 256;
}  // namespace

bool foldedAt(QStringView s, qsizetype at, std::u16string_view mark)
{
    // A negative at, or a mark running past the text's end, is no match rather than an
    // out-of-range read.
    if (at < 0 || s.size() - at < qsizetype(mark.size()))
        return false;
    for (size_t k = 0; k < mark.size(); ++k) {
        // Only the text side is folded, so the mark must already be in small ASCII letters.
        if (fold(s[at + qsizetype(k)].unicode()) != mark[k])
            return false;
    }
    return true;
}

FoldedMatcher::FoldedMatcher(std::u16string_view mark)
    : m_mark(mark)
{
    const size_t n = mark.size();
    // Characters not in the mark shift the window by its whole length, capped at 255 to fit a
    // byte; a smaller shift only costs speed.
    m_skip.fill(std::uint8_t(std::min<size_t>(n, 255)));
    // The last character is left out so that its entry holds the distance to an earlier copy. For
    // "abca" that gives a=3, b=2, c=1 and every other character 4.
    for (size_t k = 0; k + 1 < n; ++k) {
        if (mark[k] < 128)
            m_skip[mark[k]] = std::uint8_t(std::min<size_t>(n - 1 - k, 255));
    }
}

qsizetype FoldedMatcher::indexIn(QStringView s, qsizetype from) const
{
    const qsizetype n = qsizetype(m_mark.size());
    if (n == 0)
        return -1;
    const char16_t *h = s.utf16();
    // A negative from starts at 0, and the loop ends once the window would pass the text's end.
    for (qsizetype i = std::max<qsizetype>(from, 0); i + n <= s.size();) {
        // Only the window's last character is folded here; the full comparison runs just when it
        // already equals the mark's last character.
        const char16_t last = fold(h[i + n - 1]);
        if (last == m_mark.back() && foldedAt(s, i, m_mark))
            return i;
        // A folded character of 0x80 or more cannot be in an ASCII mark, so the window jumps its
        // whole length.
        i += last < 128 ? m_skip[last] : n;
    }
    return -1;
}

int inStr(int start, const QString &hay, const QString &needle)
{
    // A start past the text's end, or below 1, finds nothing. A start equal to the size still
    // searches the last character.
    if (needle.isEmpty() || start < 1 || start > hay.size())
        return 0;
    const Qt::CaseSensitivity cs = caseOf(needle);
    qsizetype at = -1;
    // A needle of ASCII characters over a long text: the skipping search.
    if (cs == Qt::CaseInsensitive && hay.size() - (start - 1) >= kLongText
        && std::all_of(needle.begin(), needle.end(), [](QChar c) { return c.unicode() < 128; })) {
        // The needle is folded character by character into the small-letter form that
        // FoldedMatcher compares against.
        std::u16string mark(size_t(needle.size()), u' ');
        for (qsizetype k = 0; k < needle.size(); ++k)
            mark[size_t(k)] = fold(needle[k].unicode());
        at = FoldedMatcher(mark).indexIn(hay, start - 1);
    } else {
        at = hay.indexOf(needle, start - 1, cs);
    }
    // A 0-based hit at 4 is returned as 5, and a miss as 0.
    return at < 0 ? 0 : int(at) + 1;
}

int count(const QString &hay, const QString &needle)
{
    if (needle.isEmpty())
        return 0;
    int n = 0;
    qsizetype from = 0;
    const Qt::CaseSensitivity cs = caseOf(needle);
    while ((from = hay.indexOf(needle, from, cs)) >= 0) {
        ++n;
        // The search resumes past the whole match, so "aa" is counted twice in "aaaa", not three
        // times.
        from += needle.size();
    }
    return n;
}

QString replaceFirst(const QString &src, const QString &find, const QString &with)
{
    if (find.isEmpty())
        return src;
    const qsizetype at = src.indexOf(find, 0, caseOf(find));
    if (at < 0)
        return src;
    QString out;
    // This is exactly the result's length, since only one occurrence is replaced.
    out.reserve(src.size() - find.size() + with.size());
    out.append(QStringView(src).left(at)).append(with).append(QStringView(src).mid(at + find.size()));
    return out;
}

QString replaceAll(const QString &src, const QString &find, const QString &with)
{
    if (find.isEmpty())
        return src;
    const Qt::CaseSensitivity cs = caseOf(find);
    qsizetype at = src.indexOf(find, 0, cs);
    if (at < 0)
        return src;
    QString out;
    out.reserve(src.size() + (with.size() > find.size() ? src.size() / 8 : 0));
    qsizetype from = 0;
    while (at >= 0) {
        out.append(QStringView(src).mid(from, at - from)).append(with);
        // The search resumes in src after the match, so text just inserted from with is never
        // searched.
        from = at + find.size();
        at = src.indexOf(find, from, cs);
    }
    out.append(QStringView(src).mid(from));
    return out;
}

QStringList split(const QString &src, const QString &sep)
{
    // An empty sep cannot cut, so the whole src comes back as one piece.
    if (sep.isEmpty())
        return QStringList{src};
    return src.split(sep, Qt::KeepEmptyParts, caseOf(sep));
}


QString trimLeft(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && isTrimmed(s[b]))
        ++b;
    // When nothing is removed, s itself is returned and no copy is made.
    return b == 0 ? s : s.mid(b);
}

QString trimRight(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && isTrimmed(s[e - 1]))
        --e;
    return e == s.size() ? s : s.left(e);
}

bool isBlank(QStringView s)
{
    return std::all_of(s.begin(), s.end(), isTrimmed);
}

QStringView trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimmed(s[b]))
        ++b;
    // The bound e > b stops the two loops from crossing, so an all-blank view becomes empty.
    while (e > b && isTrimmed(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString trim(const QString &s)
{
    const QStringView t = trimmed(s);
    return t.size() == s.size() ? s : t.toString();
}

namespace {
// Every CR LF, lone CR and LF made into eol, and with `separators` U+2028
// and U+2029 too.
template <bool separators>
QString lineEndsMade(const QString &s, const QString &eol)
{
    const auto isSeparator = [](QChar c) {
        return separators && (c == QChar(0x2028) || c == QChar(0x2029));
    };
    // Most texts have nothing to change: they are given back as they are.
    if (eol == u"\n") {
        // With eol "\n", a text holding no CR and no separator already has the target form.
        bool plain = true;
        for (const QChar c : s) {
            if (c == u'\r' || isSeparator(c)) {
                plain = false;
                break;
            }
        }
        if (plain)
            return s;
    }
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'\r') {
            // A CR followed by LF is consumed as one line end, not two.
            if (i + 1 < n && s[i + 1] == u'\n')
                ++i;
            out.append(eol);
        } else if (c == u'\n' || isSeparator(c)) {
            out.append(eol);
        } else {
            out.append(c);
        }
    }
    return out;
}
}  // namespace

QString normalizeLineEnds(const QString &s, const QString &eol)
{
    return lineEndsMade<true>(s, eol);
}

QString normalizeFileLineEnds(const QString &s, const QString &eol)
{
    return lineEndsMade<false>(s, eol);
}

QString nthField(const QString &src, const QString &sep, int n)
{
    // n below 1, or an empty src, gives an empty field.
    if (n < 1 || src.isEmpty())
        return {};
    const QStringList parts = split(src, sep);
    return n <= parts.size() ? parts[n - 1] : QString();
}

int countFields(const QString &src, const QString &sep)
{
    // split gives one empty piece for an empty src, so this case is answered first.
    if (src.isEmpty())
        return 0;
    return int(split(src, sep).size());
}

qsizetype carriedPosition(QStringView from, QStringView to, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, from.size());
    const qsizetype shortest = std::min(from.size(), to.size());
    qsizetype head = 0;
    // head is the length of the prefix shared by both texts.
    while (head < shortest && from[head] == to[head])
        ++head;
    if (position <= head)
        return position;
    qsizetype tail = 0;
    // The suffix is limited to what the prefix leaves. For "ab XY cd" to "ab cd", head is 3 and
    // tail is 2, so position 7 becomes 7 + 5 − 8 = 4, and position 4 becomes 3.
    while (tail < shortest - head && from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
        ++tail;
    if (position >= from.size() - tail)
        return position + (to.size() - from.size());
    return head;
}

}  // namespace textops
