#include "chapters/onechaptercore.h"

#include "kits/textops.h"

#include <algorithm>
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
    // The pieces of E6 + " " + the trimmed text + E6: an empty one, those of
    // " " + the trimmed text (which neither starts nor ends with a line
    // end, so no break straddles its ends), and an empty one; cut from the
    // text itself, which a huge book is not copied whole for.
    const QString e6 = chapterBreak(eol);
    qsizetype b = 0, e = text.size();
    while (b < e && textops::isTrimmed(text[b]))
        ++b;
    while (e > b && textops::isTrimmed(text[e - 1]))
        --e;
    const QStringView t = QStringView(text).mid(b, e - b);
    QStringList out{QString()};
    qsizetype from = 0;
    for (;;) {
        const qsizetype brk = t.indexOf(e6, from);
        const QStringView piece = t.mid(from, (brk < 0 ? t.size() : brk) - from);
        out.append(from == 0 ? u' ' + piece.toString() : piece.toString());
        if (brk < 0)
            break;
        from = brk + e6.size();
    }
    out.append(QString());
    return out;
}

QString roomFor(qsizetype characters)
{
    QString room(characters, u' ');
    room.truncate(0);
    return room;
}

QString joinBook(const QStringList &chapters, const QString &eol, QString room)
{
    // Made in one piece: the blank, then the join without the white space
    // at its ends (a huge book is not copied three times over).
    const QString e6 = chapterBreak(eol);
    // The blank, the chapters and a break between each two.
    qsizetype size = 1 + e6.size() * std::max<qsizetype>(chapters.size() - 1, 0);
    for (const QString &c : chapters)
        size += c.size();
    QString out;
    if (room.capacity() >= size && room.isDetached()) {
        out = std::move(room);
        out.truncate(0);
    } else {
        out.reserve(size);
    }
    // Copied straight into the room (a hundred thousand chapters are two
    // hundred thousand pieces).
    out.resize(size);
    QChar *at = out.data();
    const auto put = [&at](const QString &piece) {
        std::copy(piece.cbegin(), piece.cend(), at);
        at += piece.size();
    };
    *at++ = u' ';
    for (qsizetype k = 0; k < chapters.size(); ++k) {
        if (k > 0)
            put(e6);
        put(chapters[k]);
    }
    Q_ASSERT(at == out.constData() + out.size());
    qsizetype b = 1, e = out.size();
    while (b < e && textops::isTrimmed(out[b]))
        ++b;
    while (e > b && textops::isTrimmed(out[e - 1]))
        --e;
    out.remove(e, out.size() - e);
    out.remove(1, b - 1);
    return out;
}

namespace {
// The sections of the index's text `s` (cut at every five line ends, left
// to right), each placed by `from` at its first character that is not
// white space; an empty one where its break ends.
template <typename From>
QList<qsizetype> sectionsOf(const QString &s, const QString &eol, qsizetype textSize, From from)
{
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
            starts.append(from(p));
        else
            starts.append(begin < s.size() ? from(begin) : textSize);
        if (brk < 0)
            break;
        begin = brk + e5.size();
    }
    return starts;
}

// The same for a line end of one character, in one pass and without a
// position kept for every character: the blanks dropped before line ends
// (up to three in a row, as three passes drop them) are noted where they
// go, and a position of the index's text maps back through those notes.
QList<qsizetype> sectionStartsOneCharEol(const QString &text, QChar eol, qsizetype b, qsizetype e)
{
    QString s(e - b + 1, Qt::Uninitialized);
    QChar *out = s.data();
    qsizetype n = 0;
    out[n++] = u' ';
    struct Dropped {
        qsizetype at;       // the first position of s after the drop
        qsizetype before;   // blanks dropped before it, in all
    };
    std::vector<Dropped> dropped;
    qsizetype droppedSoFar = 0;
    const QChar *t = text.constData();
    for (qsizetype i = b; i < e;) {
        if (t[i] != u' ') {
            out[n++] = t[i++];
            continue;
        }
        qsizetype j = i;
        while (j < e && t[j] == u' ')
            ++j;
        const qsizetype run = j - i;
        const qsizetype kept = (j < e && t[j] == eol) ? std::max<qsizetype>(0, run - 3) : run;
        for (qsizetype k = 0; k < kept; ++k)
            out[n++] = u' ';
        if (kept < run) {
            droppedSoFar += run - kept;
            dropped.push_back({n, droppedSoFar});
        }
        i = j;
    }
    s.truncate(n);
    auto from = [&](qsizetype p) -> qsizetype {
        if (p == 0)
            return b > 0 ? b - 1 : 0;
        const auto it = std::upper_bound(dropped.begin(), dropped.end(), p,
                                         [](qsizetype v, const Dropped &d) { return v < d.at; });
        const qsizetype before = it == dropped.begin() ? 0 : std::prev(it)->before;
        return b + (p - 1) + before;
    };
    return sectionsOf(s, QString(eol), text.size(), from);
}
}  // namespace

QList<qsizetype> sectionStarts(const QString &text, const QString &eol)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isWhite(text[b]))
        ++b;
    while (e > b && isWhite(text[e - 1]))
        --e;
    if (eol.isEmpty())
        return {b};
    if (eol.size() == 1 && eol[0] != u' ')
        return sectionStartsOneCharEol(text, eol[0], b, e);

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
    return sectionsOf(s, eol, text.size(), [&](qsizetype p) { return from[size_t(p)]; });
}

QList<int> sectionChapters(const QStringList &chapters, const QString &eol)
{
    QList<int> out;
    if (chapters.isEmpty())
        return out;
    const QList<qsizetype> starts = sectionStarts(chapters.join(chapterBreak(eol)), eol);
    out.reserve(starts.size());
    // The starts come in order: the chapters are walked once.
    const qsizetype gap = chapterBreak(eol).size();
    const int last = int(chapters.size()) - 1;
    int k = 0;
    qsizetype next = chapters[0].size() + gap;
    for (const qsizetype pos : starts) {
        while (pos >= next && k < last) {
            ++k;
            next += chapters[k].size() + gap;
        }
        out.append(k);
    }
    return out;
}

int chapterOfRow(const QList<int> &sectionChapters, int row)
{
    if (row < 0)
        return -1;
    if (row == 0)
        return 0;
    return row > sectionChapters.size() ? -1 : sectionChapters[row - 1];
}

int chapterOfRow(const QStringList &chapters, int row, const QString &eol)
{
    if (row < 0 || chapters.isEmpty())
        return -1;
    return chapterOfRow(row == 0 ? QList<int>() : sectionChapters(chapters, eol), row);
}

int rowOfChapter(const QList<int> &sectionChapters, int k)
{
    // The elements of the sections never go down: the first at k or after.
    const auto at = std::lower_bound(sectionChapters.cbegin(), sectionChapters.cend(), k);
    return at == sectionChapters.cend() ? -1 : int(at - sectionChapters.cbegin()) + 1;
}

int rowOfChapter(const QStringList &chapters, int k, const QString &eol)
{
    return rowOfChapter(sectionChapters(chapters, eol), k);
}

namespace {
// The span between the common start and the common end of x and y (placed
// at xAt and yAt), when they differ.
void changeBetween(QStringView x, QStringView y, qsizetype xAt, qsizetype yAt, QList<Change> &out)
{
    const qsizetype shorter = std::min(x.size(), y.size());
    const qsizetype prefix = std::mismatch(x.begin(), x.begin() + shorter, y.begin()).first - x.begin();
    const qsizetype rest = shorter - prefix;
    const qsizetype suffix = std::mismatch(x.rbegin(), x.rbegin() + rest, y.rbegin()).first - x.rbegin();
    if (prefix == x.size() && prefix == y.size())
        return;
    out.append({xAt + prefix, x.size() - prefix - suffix, yAt + prefix, y.size() - prefix - suffix});
}

// The span of s without the white space at its ends.
std::pair<qsizetype, qsizetype> body(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && textops::isTrimmed(s[b]))
        ++b;
    while (e > b && textops::isTrimmed(s[e - 1]))
        --e;
    return {b, e};
}
}  // namespace

QList<Change> changes(QStringView was, QStringView now)
{
    QList<Change> out;
    const auto [wb, we] = body(was);
    const auto [nb, ne] = body(now);
    if (wb == we || nb == ne) {
        changeBetween(was, now, 0, 0, out);
        return out;
    }
    changeBetween(was.first(wb), now.first(nb), 0, 0, out);
    changeBetween(was.sliced(wb, we - wb), now.sliced(nb, ne - nb), wb, nb, out);
    changeBetween(was.sliced(we), now.sliced(ne), we, ne, out);
    return out;
}

Prepared prepare(const QString &text, const QString &eol)
{
    Prepared p;
    p.text = text;
    p.chapters = splitBook(text, eol);
    p.sectionChapters = sectionChapters(p.chapters, eol);
    return p;
}

}  // namespace onechapter
