#include "kits/typography.h"

#include "kits/escape.h"

#include <QUrl>

#include <vector>

namespace typography {

namespace {

// The end of the character reference at s[at] (an "&") that a page reads
// as other characters, with those characters; -1 when none starts there.
qsizetype referenceEnd(const QString &s, qsizetype at, QString &read)
{
    qsizetype j = at + 1;
    while (j < s.size() && j - at <= 33 && (s[j].isLetterOrNumber() || s[j] == u'#'))
        ++j;
    if (j == at + 1 || j >= s.size() || s[j] != u';')
        return -1;
    const QString reference = s.mid(at, j + 1 - at);
    read = escape::decodedReferences(reference);
    return read == reference ? -1 : j + 1;
}

bool isAddressStart(QStringView word, qsizetype k)
{
    static const QLatin1String schemes[] = {QLatin1String("http:"), QLatin1String("https:")};
    for (const QLatin1String scheme : schemes)
        if (word.mid(k).startsWith(scheme, Qt::CaseInsensitive))
            return true;
    return false;
}

// The text of the stretch s[from, to) as a page shows it: its tags left
// out, its references read.
QString readText(const QString &s, qsizetype from, qsizetype to)
{
    QString out;
    for (qsizetype i = from; i < to;) {
        qsizetype next = -1;
        QString read;
        if (s[i] == u'<' && (next = tagEnd(s, i)) > 0 && next <= to) {
            i = next;
        } else if (s[i] == u'&' && (next = referenceEnd(s, i, read)) > 0 && next <= to) {
            out += read;
            i = next;
        } else {
            out += s[i];
            ++i;
        }
    }
    return out;
}

// Where the text of the link that the tag s[at, end) opens ends (at its
// "</a>"), when the link leads to a web address that ends with that text,
// as a picture's link shows its name; -1 otherwise.
qsizetype addressShowingLinkEnd(const QString &s, qsizetype at, qsizetype end)
{
    const QStringView tag = QStringView(s).mid(at, end - at);
    if (!tag.startsWith(QLatin1String("<a "), Qt::CaseInsensitive))
        return -1;
    const qsizetype href = tag.indexOf(QLatin1String(" href=\""), 0, Qt::CaseInsensitive);
    const qsizetype quote = href < 0 ? -1 : tag.indexOf(u'"', href + 7);
    if (quote < 0)
        return -1;
    const QString address = escape::decodedReferences(tag.mid(href + 7, quote - href - 7).toString());
    if (!isAddressStart(address, 0))
        return -1;
    const qsizetype close = s.indexOf(QLatin1String("</a>"), end, Qt::CaseInsensitive);
    if (close < 0)
        return -1;
    const QString shown = readText(s, end, close);
    const bool showsIt = !shown.trimmed().isEmpty() && QUrl::fromPercentEncoding(address.toUtf8()).endsWith(shown);
    return showsIt ? close : -1;
}

// Marks what no replacement may touch: tags and references (in HTML),
// the addresses of the words, a web picture's address and (in HTML) the
// text of a link that shows its address's end.
std::vector<bool> keptOf(const QString &s, bool html)
{
    const qsizetype n = s.size();
    std::vector<bool> kept(size_t(n), false);
    auto keep = [&kept](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            kept[size_t(k)] = true;
    };
    QString word;                 // the word as read
    std::vector<qsizetype> from;  // where each of its characters starts in s
    // The whole text as read, and where each of its characters stands in
    // s: only where it may hold a web picture's address ("http", or in
    // HTML a reference that may spell it).
    const bool mayHoldPicture =
        s.contains(QLatin1String("http"), Qt::CaseInsensitive) || (html && s.contains(u'&'));
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> place;
    auto endWord = [&](qsizetype end) {
        qsizetype start = -1;
        for (qsizetype k = 0; k < word.size() && start < 0; ++k)
            if (isAddressStart(word, k))
                start = from[size_t(k)];
        if (start < 0 && word.contains(QLatin1String("://")))
            start = from.front();
        if (start >= 0)
            keep(start, end);
        word.clear();
        from.clear();
    };
    for (qsizetype i = 0; i < n;) {
        qsizetype next = -1;
        QString read;
        if (html && s[i] == u'<' && (next = tagEnd(s, i)) > 0) {
            keep(i, next);
            keep(next, addressShowingLinkEnd(s, i, next));
            i = next;
            continue;
        }
        if (html && s[i] == u'&' && (next = referenceEnd(s, i, read)) > 0) {
            keep(i, next);
        } else {
            next = i + 1;
            if (next < n && s[i].isHighSurrogate() && s[next].isLowSurrogate())
                ++next;
            read = s.mid(i, next - i);
        }
        if (mayHoldPicture) {
            text += read;
            place.insert(place.end(), size_t(read.size()), {i, next});
        }
        bool blank = true;
        for (const QChar c : read)
            blank = blank && c.isSpace();
        if (blank) {
            if (!word.isEmpty())
                endWord(i);
        } else {
            for (qsizetype k = 0; k < read.size(); ++k)
                from.push_back(i);
            word += read;
        }
        i = next;
    }
    if (!word.isEmpty())
        endWord(n);
    if (const auto [from, to] = mayHoldPicture ? pictureAddressSpan(text) : std::pair<qsizetype, qsizetype>{-1, -1};
        from >= 0)
        keep(place[size_t(from)].first, place[size_t(to - 1)].second);
    return kept;
}

QString replaced(const QString &s, const QString &find, const QString &with, bool html)
{
    if (find.isEmpty() || !s.contains(find))
        return s;
    const std::vector<bool> kept = keptOf(s, html);
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size(), m = find.size();
    qsizetype i = 0;
    while (i < n) {
        bool match = i + m <= n && QStringView(s).mid(i, m) == find;
        for (qsizetype k = i; match && k < i + m; ++k)
            match = !kept[size_t(k)];
        if (match) {
            out += with;
            i += m;
        } else {
            out += s[i];
            ++i;
        }
    }
    return out;
}

}  // namespace

std::pair<qsizetype, qsizetype> pictureAddressSpan(QStringView text)
{
    const qsizetype http = text.indexOf(QLatin1String("http"), 0, Qt::CaseInsensitive);
    const qsizetype jpg = http < 0 ? -1 : text.indexOf(QLatin1String(".jpg"), http, Qt::CaseInsensitive);
    if (jpg < 0)
        return {-1, -1};
    return {http, jpg + 4};
}

qsizetype tagEnd(const QString &html, qsizetype at)
{
    bool inValue = false;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        if (html[i] == u'"')
            inValue = !inValue;
        else if (html[i] == u'>' && !inValue)
            return i + 1;
    }
    return -1;
}

QString inText(const QString &text, const QString &find, const QString &with)
{
    return replaced(text, find, with, false);
}

QString inHtml(const QString &html, const QString &find, const QString &with)
{
    return replaced(html, find, with, true);
}

}  // namespace typography
