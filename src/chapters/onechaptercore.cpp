#include "chapters/onechaptercore.h"

#include "kits/textops.h"

#include <vector>

namespace onechapter {

namespace {
bool isWhite(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString chapterBreak(const QString &eol)
{
    return eol.repeated(6);
}
}  // namespace

QStringList splitBook(const QString &text, const QString &eol)
{
    const QString e6 = chapterBreak(eol);
    return textops::split(e6 + u' ' + textops::trim(text) + e6, e6);
}

QString joinBook(const QStringList &chapters, const QString &eol)
{
    return u' ' + textops::trim(chapters.join(chapterBreak(eol)));
}

QList<qsizetype> sectionStarts(const QString &text, const QString &eol)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isWhite(text[b]))
        ++b;
    while (e > b && isWhite(text[e - 1]))
        --e;
    if (eol.isEmpty())
        return {b};

    // The index's text, each character with the position it came from; the
    // blank put in front stands just before the trimmed text.
    QString s;
    std::vector<qsizetype> from;
    s.reserve(e - b + 1);
    from.reserve(size_t(e - b + 1));
    s += u' ';
    from.push_back(b > 0 ? b - 1 : 0);
    for (qsizetype i = b; i < e; ++i) {
        s += text[i];
        from.push_back(i);
    }

    // A blank before a line end goes, three times over, left to right.
    const QString blankEnd = u' ' + eol;
    for (int pass = 0; pass < 3 && s.contains(blankEnd); ++pass) {
        QString t;
        std::vector<qsizetype> tf;
        t.reserve(s.size());
        tf.reserve(from.size());
        for (qsizetype i = 0; i < s.size();) {
            const bool drop = QStringView(s).mid(i, blankEnd.size()) == blankEnd;
            for (qsizetype k = drop ? 1 : 0; k < (drop ? blankEnd.size() : 1); ++k) {
                t += s[i + k];
                tf.push_back(from[size_t(i + k)]);
            }
            i += drop ? blankEnd.size() : 1;
        }
        s.swap(t);
        from.swap(tf);
    }

    // The sections: cut at every five line ends, left to right.
    const QString e5 = eol.repeated(5);
    QList<qsizetype> starts;
    qsizetype begin = 0;
    for (;;) {
        const qsizetype brk = s.indexOf(e5, begin);
        const qsizetype end = brk < 0 ? s.size() : brk;
        qsizetype p = begin;
        while (p < end && isWhite(s[p]))
            ++p;
        if (p < end)
            starts.append(from[size_t(p)]);
        else
            starts.append(begin < s.size() ? from[size_t(begin)] : text.size());
        if (brk < 0)
            break;
        begin = brk + e5.size();
    }
    return starts;
}

int chapterAt(const QStringList &chapters, qsizetype pos, const QString &eol)
{
    const qsizetype gap = chapterBreak(eol).size();
    qsizetype next = 0;
    for (int k = 0; k < chapters.size(); ++k) {
        next += chapters[k].size() + gap;
        if (pos < next || k == chapters.size() - 1)
            return k;
    }
    return -1;
}

int chapterOfRow(const QStringList &chapters, int row, const QString &eol)
{
    if (row < 0 || chapters.isEmpty())
        return -1;
    if (row == 0)
        return 0;
    const QList<qsizetype> starts = sectionStarts(chapters.join(chapterBreak(eol)), eol);
    if (row > starts.size())
        return -1;
    return chapterAt(chapters, starts[row - 1], eol);
}

int rowOfChapter(const QStringList &chapters, int k, const QString &eol)
{
    const QList<qsizetype> starts = sectionStarts(chapters.join(chapterBreak(eol)), eol);
    for (qsizetype j = 0; j < starts.size(); ++j) {
        if (chapterAt(chapters, starts[j], eol) >= k)
            return int(j) + 1;
    }
    return -1;
}

}  // namespace onechapter
