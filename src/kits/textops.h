#pragma once
// Text operations of the whole program. Every comparison, search and
// replacement ignores letter case; positions count from 1.

#include <QString>
#include <QStringList>

namespace textops {

// True when a and b are equal, ignoring letter case.
bool same(const QString &a, const QString &b);

// 1-based position of needle in hay at or after 1-based start, 0 when absent.
// An empty needle is never found.
int inStr(int start, const QString &hay, const QString &needle);
inline int inStr(const QString &hay, const QString &needle) { return inStr(1, hay, needle); }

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
QString trimLeft(const QString &s);
QString trimRight(const QString &s);

// Every CR LF, lone CR, U+2028 and U+2029 made into eol.
QString normalizeLineEnds(const QString &s, const QString &eol);

// The 1-based n-th field of src cut at sep, empty when there is none.
QString nthField(const QString &src, const QString &sep, int n);

// Number of fields of src cut at sep (an empty src has 0 fields).
int countFields(const QString &src, const QString &sep);

}  // namespace textops
