#pragma once
// Small text helpers of the converter, over the program's text operations
// (kits/textops.h): every comparison ignores letter case.

#include "kits/textops.h"

#include <QString>

namespace qxm::text {

// True when hay holds needle, ignoring letter case.
inline bool has(const QString &hay, const QString &needle)
{
    return textops::inStr(hay, needle) > 0;
}

// True when s begins with prefix, ignoring letter case (false when s is
// shorter).
inline bool begins(const QString &s, const QString &prefix)
{
    return s.size() >= prefix.size() && QStringView(s).left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// 0-based position of needle in hay at or after from, -1 when absent.
inline qsizetype find(const QString &hay, const QString &needle, qsizetype from = 0)
{
    const int at = textops::inStr(int(from) + 1, hay, needle);
    return at - 1;
}

}  // namespace qxm::text
