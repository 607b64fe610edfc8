#pragma once
// Text operations of the whole program. Every comparison, search and
// replacement ignores letter case; positions count from 1.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace textops {

// True when a and b are equal, ignoring letter case.
bool same(const QString &a, const QString &b);

// 1-based position of needle in hay at or after 1-based start, 0 when absent.
// An empty needle is never found.
int inStr(int start, const QString &hay, const QString &needle);
inline int inStr(const QString &hay, const QString &needle) { return inStr(1, hay, needle); }

// A search, in any letter case, for a mark of ASCII characters given with
// small letters; it finds what inStr finds (the long s and the Kelvin
// sign, which fold to "s" and "k", match those letters too). It compares
// from the mark's end and skips ahead by what the character there allows,
// so over a long text it reads only a part of it.
class FoldedMatcher {
public:
    explicit FoldedMatcher(std::u16string_view mark);
    // 0-based position of the first match at or after from, -1 when none.
    qsizetype indexIn(QStringView s, qsizetype from = 0) const;
    bool isIn(QStringView s) const { return indexIn(s) >= 0; }

private:
    std::u16string m_mark;
    std::array<std::uint8_t, 128> m_skip {};
};

// Whether s holds mark (ASCII, small letters) at 0-based `at`, in any
// letter case, as FoldedMatcher compares.
bool foldedAt(QStringView s, qsizetype at, std::u16string_view mark);

// Number of non-overlapping occurrences, scanned left to right.
int count(const QString &hay, const QString &needle);

// Replaces the first occurrence only.
QString replaceFirst(const QString &src, const QString &find, const QString &with);

// Replaces every occurrence, left to right, over occurrences that do not
// overlap; what has just been put in is never read again.
QString replaceAll(const QString &src, const QString &find, const QString &with);

// Cuts src at every occurrence of sep, keeping empty pieces.
// An empty src gives one empty piece.
QStringList split(const QString &src, const QString &sep);

// Removes blanks, tabs and line ends (CR, LF) at both ends; other spaces,
// the no-break space among them, stay.
QString trim(const QString &s);
// Whether trimming would leave nothing (without making the trimmed copy).
bool isBlank(QStringView s);
// The text trim would leave, as a view of s (nothing copied).
QStringView trimmed(QStringView s);
QString trimLeft(const QString &s);
QString trimRight(const QString &s);
// Whether trim removes c: a blank, tab or line end (CR, LF).
inline bool isTrimmed(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Every CR LF, lone CR, U+2028 and U+2029 made into eol.
QString normalizeLineEnds(const QString &s, const QString &eol);
// The line ends of a file (CR LF, CR, LF) made into eol; every other
// character stays, U+2028 and U+2029 included (the book's text keeps them).
QString normalizeFileLineEnds(const QString &s, const QString &eol);

// The 1-based n-th field of src cut at sep, empty when there is none.
QString nthField(const QString &src, const QString &sep, int n);

// Number of fields of src cut at sep (an empty src has 0 fields).
int countFields(const QString &src, const QString &sep);

// A 0-based position in `from` carried over into `to`, a later state of
// the same text: a position in the part the two share at their start
// stays, one in the part they share at their end moves with it, and one
// inside what was changed goes to the change's start.
//   carriedPosition("ab XY cd", "ab cd", 7) == 4
qsizetype carriedPosition(QStringView from, QStringView to, qsizetype position);

}  // namespace textops
