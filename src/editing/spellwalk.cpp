#include "editing/spellwalk.h"

#include <QTextBoundaryFinder>

namespace spellwalk {

namespace {

// The stretch the boundary finder is given at a time: it ends at a line
// break or at a blank once it is this long, so a long line costs no more
// than a short one.
constexpr qsizetype kStretch = 2048;
// How far back the walk looks for the blank before `from`.
constexpr qsizetype kLookBack = 256;

bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool isBlank(QChar c)
{
    return isBreak(c) || c.isSpace();
}

bool isMark(QChar c)
{
    return c == u'_' || c == u'*';
}

bool hasLetter(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            if (QChar::isLetter(QChar::surrogateToUcs4(c, s[i + 1])))
                return true;
            ++i;
        } else if (c.isLetter()) {
            return true;
        }
    }
    return false;
}

// The end of the stretch that starts at `start`: the next line break, or
// the first blank once the stretch is kStretch long, or the end.
qsizetype stretchEnd(QStringView text, qsizetype start)
{
    qsizetype i = start;
    for (; i < text.size(); ++i) {
        if (isBreak(text[i]))
            return i;
        if (i - start >= kStretch && isBlank(text[i]))
            return i;
    }
    return i;
}

}  // namespace

Word nextMisspelling(QStringView text, qsizetype from, const Check &isCorrect)
{
    from = qBound<qsizetype>(0, from, text.size());
    // Back to the blank before `from`: a word boundary lies there, so the
    // finder sees the word that `from` may stand in whole.
    qsizetype start = from;
    while (start > 0 && from - start < kLookBack && !isBlank(text[start - 1]))
        --start;
    if (start > 0 && !isBlank(text[start - 1]))
        start = from;

    while (start < text.size()) {
        if (isBreak(text[start])) {
            ++start;
            continue;
        }
        const qsizetype end = stretchEnd(text, start);
        const QStringView stretch = text.sliced(start, end - start);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, stretch);
        qsizetype a = 0;
        for (qsizetype b = finder.toNextBoundary(); b != -1; a = b, b = finder.toNextBoundary()) {
            qsizetype s = a, e = b;
            while (s < e && isMark(stretch[s]))
                ++s;
            while (e > s && isMark(stretch[e - 1]))
                --e;
            if (start + s < from || s == e)
                continue;
            const QStringView word = stretch.sliced(s, e - s);
            if (hasLetter(word) && !isCorrect(word))
                return {start + s, e - s};
        }
        start = end;
    }
    return {};
}

}  // namespace spellwalk
