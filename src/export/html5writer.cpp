#include "export/html5writer.h"

#include "kits/escape.h"
#include "kits/textops.h"
#include "qxm/balance.h"

#include <QRegularExpression>
#include <QSet>

namespace html5writer {

using textops::replaceAll;

namespace {

// The first occurrence of find (letter case ignored) replaced by with,
// without copying the text.
void replaceFirstInPlace(QString &text, const QString &find, const QString &with)
{
    const int at = textops::inStr(text, find);
    if (at > 0)
        text.replace(at - 1, find.size(), with);
}

// Every three line ends in a row made two, and once more over the result,
// in one pass: a run of m line ends becomes f(f(m)) with f(m) = 2 (m / 3)
// + m % 3, so three or four become two, five or six three, ten five.
QString shortenLineEndRuns(const QString &text, const QString &eol)
{
    if (eol.isEmpty())
        return text;
    auto shorter = [](qsizetype m) { return 2 * (m / 3) + m % 3; };
    const QStringView t(text);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    qsizetype at = t.indexOf(eol);
    while (at >= 0) {
        qsizetype run = 0;
        qsizetype end = at;
        while (t.mid(end).startsWith(eol)) {
            ++run;
            end += eol.size();
        }
        out.append(t.mid(from, at - from));
        for (qsizetype k = shorter(shorter(run)); k > 0; --k)
            out.append(eol);
        from = end;
        at = t.indexOf(eol, from);
    }
    out.append(t.mid(from));
    return out;
}

}  // namespace

QString desktopPage(const QString &ghall, const QString &imagesUrl)
{
    const QString page = replaceAll(ghall, imagesUrl, QString());
    // One end of document: the book page's first "</body>" and "</html>"
    // go, and the gourds still open close where they stood, so the bottom
    // button, the scripts and the magic mark stand in the body after them.
    // (The book page writes its ends of document in small letters.)
    const qsizetype body = page.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const qsizetype chunks = body < 0 ? -1 : page.indexOf(u'>', body) + 1;
    const qsizetype first = chunks <= 0 ? -1 : page.indexOf(QLatin1String("</body>"), chunks);
    const qsizetype html = first < 0 ? -1 : page.indexOf(QLatin1String("</html>"), first);
    if (html < 0 || page.indexOf(QLatin1String("</body>"), html) < 0)
        return page;
    QString out;
    out.reserve(page.size() + 64);
    out.append(QStringView(page).left(chunks));
    qxm::appendBalanced(out, QStringView(page).mid(chunks, first - chunks));
    out.append(QStringView(page).mid(first + 7, html - first - 7)).append(QStringView(page).mid(html + 7));
    return out;
}

QString html5Page(const QString &ghall, const QString &name, const QString &imagesUrl, const QString &eol)
{
    // Where the contents box ends, its paragraph's "</p>" goes.
    QString page = replaceAll(ghall, QStringLiteral("</p></div></div></p></div>"),
                              QStringLiteral("</p></div></div></div>"));
    page = replaceAll(page, QStringLiteral("(9999)\")"), QStringLiteral("(9999)\""));

    // Cut after the "<" of the first "</body>" and complete it again. That
    // "</body></html>" is the first one: the book page has closed its
    // gourds before it (finished() closes what another page left open);
    // a page without "</body>" keeps none.
    const int body = textops::inStr(page, QStringLiteral("</body>"));
    if (body > 0) {
        page.truncate(body - 1);
        page += QStringLiteral("</body></html>") + eol;
    } else {
        page = QStringLiteral("/body></html>") + eol;
    }

    replaceFirstInPlace(page, QStringLiteral("mytitle"), name);
    replaceFirstInPlace(page, QStringLiteral("</style>"), QStringLiteral("button {display:none}</style>"));
    page = shortenLineEndRuns(page, eol);
    return replaceAll(page, imagesUrl, QString());
}

namespace {

// The block text of the chunk that holds page[at].
QString blockTextAt(const QString &page, qsizetype at, const std::vector<qxm::BlockRow> &rows)
{
    static const QString chunk = QStringLiteral("<div id=chunk");
    const qsizetype division = page.lastIndexOf(chunk, at);
    if (division < 0)
        return {};
    qsizetype end = division + chunk.size();
    while (end < page.size() && page[end].isDigit())
        ++end;
    bool ok = false;
    const qsizetype row = QStringView(page).mid(division + chunk.size(), end - division - chunk.size()).toLongLong(&ok);
    return ok && row > 0 && size_t(row) < rows.size() ? rows[size_t(row)][qxm::glbccell2] : QString();
}

}  // namespace

Finished finished(const QString &html5Page, const std::vector<qxm::BlockRow> &rows,
                  ebookpictures::Pictures &pictures)
{
    const QString &page = html5Page;
    static const QRegularExpression src(QStringLiteral("\\ssrc=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    Finished out;
    QSet<QString> files;
    QString text;
    qsizetype from = 0;
    // (The converter writes its image elements in small letters.)
    for (qsizetype at = page.indexOf(QLatin1String("<img")); at >= 0; at = page.indexOf(QLatin1String("<img"), at + 4)) {
        const qsizetype end = page.indexOf(u'>', at);
        if (end < 0)
            break;
        const QString tag = page.mid(at, end + 1 - at);
        const QRegularExpressionMatch s = src.match(tag);
        if (!s.hasMatch())
            continue;
        text.append(QStringView(page).mid(from, at - from));
        from = end + 1;
        const ebookpictures::Choice c =
            pictures.choose(escape::decodedReferences(s.captured(1)), blockTextAt(page, at, rows));
        if (c.copied()) {
            QString named = tag;
            named.replace(s.capturedStart(1), s.capturedLength(1), qxm::addressAttribute(c.file));
            text.append(named);
            if (!files.contains(c.file)) {
                files.insert(c.file);
                for (const ebookpictures::Picture &p : pictures.copied())
                    if (p.file == c.file)
                        out.pictures.push_back(p);
            }
        } else if (c.address.isEmpty()) {
            text.append(escape::htmlText(c.text));
        } else {
            text.append(QStringLiteral("<a href=\"") + qxm::inAttribute(c.address) + QStringLiteral("\">")
                        + escape::htmlText(c.text) + QStringLiteral("</a>"));
        }
    }
    if (from > 0)
        text.append(QStringView(page).mid(from));
    // Nested by the pages' one rule once the pictures are in: a picture
    // that became a link in a heading's link to the contents closes that
    // link first (links do not nest). (A page made of no book page has no
    // body to nest.)
    const QString &made = from == 0 ? page : text;
    const bool body = made.contains(QLatin1String("<body")) || made.contains(QLatin1String("<BODY"));
    out.page = body ? qxm::balancedHtml(made) : made;
    return out;
}

}  // namespace html5writer
