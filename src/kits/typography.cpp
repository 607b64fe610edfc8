#include "kits/typography.h"

#include "kits/escape.h"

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

// Marks what no replacement may touch: tags and references (in HTML) and
// the addresses of the words.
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
