#include "editing/keptchars.h"

#include <algorithm>
#include <memory>

namespace keptchars {

namespace {
// Whether a stand-in may be u: a character that the document keeps as it
// is and that nothing gives a meaning of its own (no line end, tab or
// control, no surrogate half, none of the four, no byte-order mark or
// object replacement).
bool mayStandIn(char16_t u)
{
    return u >= 0x100 && !isKept(QChar(u)) && !(u >= 0xD800 && u <= 0xDFFF) && u != 0xFEFF && u != 0xFFFC
           && u < 0xFFFE;
}

// Replaces every `from[k]` in text by `to[k]`, copying only when one is
// there.
QString mapped(QString text, QStringView from, QStringView to)
{
    if (from.isEmpty())
        return text;
    const auto [lowest, highest] = std::minmax_element(from.begin(), from.end());
    const char16_t low = lowest->unicode(), high = highest->unicode();
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto hit = [&](QChar c) { return c.unicode() >= low && c.unicode() <= high && from.contains(c); };
    while (i < n && !hit(p[i]))
        ++i;
    if (i == n)
        return text;
    QChar *q = text.data();
    for (; i < n; ++i) {
        const char16_t u = q[i].unicode();
        if (u < low || u > high)
            continue;
        if (const qsizetype k = from.indexOf(QChar(u)); k >= 0)
            q[i] = to[k];
    }
    return text;
}

QStringView keptView()
{
    return QStringView(kKept, 4);
}
}  // namespace

bool holdsKept(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isKept);
}

QString standInsFor(QStringView text, QStringView around)
{
    if (!holdsKept(text))
        return {};
    // One mark for each character of the 65,536 that the texts hold.
    const auto held = std::make_unique<bool[]>(0x10000);
    for (QStringView t : {text, around}) {
        for (const QChar c : t)
            held[c.unicode()] = true;
    }
    QString out;
    const auto take = [&](char16_t u) {
        if (mayStandIn(u) && !held[u]) {
            out.append(QChar(u));
            held[u] = true;
        }
        return out.size() == 4;
    };
    // The noncharacters after the two frame markers (no font draws them,
    // no file means them as text), then the private use area, then any.
    for (char16_t u = 0xFDD2; u <= 0xFDEF; ++u) {
        if (take(u))
            return out;
    }
    for (char16_t u = 0xE000; u <= 0xF8FF; ++u) {
        if (take(u))
            return out;
    }
    for (char32_t u = 0x100; u < 0xFFFE; ++u) {
        if (take(char16_t(u)))
            return out;
    }
    return {};
}

bool clashes(QStringView text, QStringView standIns)
{
    if (standIns.isEmpty())
        return false;
    return std::any_of(text.begin(), text.end(), [standIns](QChar c) { return standIns.contains(c); });
}

QString toDocument(QString text, QStringView standIns)
{
    return standIns.isEmpty() ? text : mapped(std::move(text), keptView(), standIns);
}

QString fromDocument(QString text, QStringView standIns)
{
    return standIns.isEmpty() ? text : mapped(std::move(text), standIns, keptView());
}

}  // namespace keptchars
