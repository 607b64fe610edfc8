#include "export/ebookbody.h"

#include "export/ebookmarkup.h"
#include "kits/escape.h"
#include "kits/textops.h"
#include "qxm/picturerules.h"

#include <QSet>
#include <QUrl>

namespace ebookbody {

namespace {

using ebookmarkup::Token;
using ebookmarkup::Tokens;

bool isHeading(const Token &t)
{
    return t.kind == Token::Start && t.text.size() == 2 && t.text[0] == u'h' && t.text[1] >= u'1'
           && t.text[1] <= u'6';
}

// A link to address with text, or the text alone without an address.
void putLink(Tokens &out, const QString &address, const QString &text)
{
    const bool link = !address.isEmpty();
    if (link)
        out.push_back({Token::Start, QStringLiteral("a"), {{QStringLiteral("href"), address}}});
    out.push_back({Token::Text, escape::xmlAttributeValue(text), {}});
    if (link)
        out.push_back({Token::End, QStringLiteral("a"), {}});
}

// True when the web address's host is one the e-book readers' URI parsers
// take: an IPv6 address, or labels of letters, digits and hyphens with a
// hyphen at neither end (epubcheck cannot read "-lead.example" or
// "a_b.example", which browsers open).
bool readersTakeHost(const QString &target)
{
    const qsizetype from = target.indexOf(QLatin1String("://")) + 3;
    qsizetype to = from;
    while (to < target.size() && target[to] != u'/' && target[to] != u'?' && target[to] != u'#')
        ++to;
    QStringView host = QStringView(target).mid(from, to - from);
    if (host.startsWith(u'['))
        return true;
    if (const qsizetype port = host.lastIndexOf(u':'); port >= 0)
        host = host.left(port);
    if (host.endsWith(u'.'))
        host.chop(1);
    for (const QStringView label : host.split(u'.')) {
        if (label.isEmpty() || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (const QChar c : label)
            if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-')))
                return false;
    }
    return true;
}

class Builder {
public:
    Builder(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, ebookpictures::Pictures &pictures)
        : m_rows(rows), m_imagesUrl(imagesUrl), m_pictures(pictures)
    {
    }

    Body make()
    {
        const size_t n = m_rows.size();
        std::vector<Tokens> page(n);
        for (size_t r = 1; r < n; ++r)
            page[r] = blockTokens(r);

        // Ids through one map: the page's own, the notes' and the other
        // elements' first, the headings' after them (a heading's id yields).
        ebookmarkup::IdMap ids;
        ids.reserve(QStringLiteral("top"));
        m_body.headingIds.assign(n, QString());
        for (const bool headings : {false, true}) {
            for (size_t r = 1; r < n; ++r) {
                bool headingSeen = false;
                for (Token &t : page[r]) {
                    const bool heading = !headingSeen && isHeading(t);
                    headingSeen = headingSeen || heading;
                    if (heading != headings || t.kind == Token::End || t.kind == Token::Text || !t.has(u"id"))
                        continue;
                    const QString id = ids.claim(t.value(u"id"));
                    if (id.isEmpty())
                        t.remove(u"id");
                    else
                        t.set(QStringLiteral("id"), id);
                    if (heading)
                        m_body.headingIds[r] = id;
                }
            }
        }
        if (n > 1)
            m_body.titleTarget = m_body.headingIds[1];
        m_body.tocTarget = ids.target(QStringLiteral("table_of_contents"));

        m_body.rows.assign(n, QString());
        for (size_t r = 1; r < n; ++r) {
            resolveLinks(page[r], ids);
            m_body.rows[r] = ebookmarkup::xml(page[r]);
        }
        // The pictures this page shows.
        for (const ebookpictures::Picture &p : m_pictures.copied())
            if (m_shown.contains(p.name))
                m_body.pictures.push_back(p);
        for (const ebookpictures::NotCopied &p : m_pictures.notCopied())
            if (m_shown.contains(p.name))
                m_body.notCopied.push_back(p);
        return std::move(m_body);
    }

private:
    Tokens blockTokens(size_t r)
    {
        QString html = textops::replaceAll(m_rows[r][qxm::glbchtml], m_imagesUrl, QString());
        html = textops::replaceAll(html, QStringLiteral("\"<\""), QStringLiteral("\"&lt;\""));
        Tokens tokens = ebookmarkup::parsed(html);
        bool pictures = false;
        for (const Token &t : tokens)
            pictures = pictures || (t.kind == Token::Empty && t.text == u"img");
        if (pictures)
            tokens = withPictures(tokens, m_rows[r][qxm::glbccell2]);
        return ebookmarkup::balancedTokens(std::move(tokens));
    }

    // Every image element either names a copied picture or becomes a link.
    Tokens withPictures(const Tokens &tokens, const QString &blockText)
    {
        Tokens out;
        out.reserve(tokens.size() + 2);
        for (const Token &t : tokens) {
            if (!(t.kind == Token::Empty && t.text == u"img")) {
                out.push_back(t);
                continue;
            }
            const ebookpictures::Choice c = m_pictures.choose(t.value(u"src"), blockText);
            m_shown.insert(c.text);
            if (c.copied()) {
                Token img = t;
                img.set(QStringLiteral("src"), c.file);
                out.push_back(std::move(img));
            } else {
                putLink(out, c.address, c.text);
            }
        }
        return out;
    }

    // "#" links to ids of the page, other links encoded; a link with no
    // target in the page keeps its text (and its own id, if it has one).
    static void resolveLinks(Tokens &tokens, const ebookmarkup::IdMap &ids)
    {
        for (size_t k = 0; k < tokens.size(); ++k) {
            Token &t = tokens[k];
            if (!(t.kind == Token::Start || t.kind == Token::Empty))
                continue;
            if (t.has(u"src"))
                t.set(QStringLiteral("src"), escape::uriEncoded(t.value(u"src")));
            if (!t.isStart(u"a") || !t.has(u"href"))
                continue;
            const QString href = t.value(u"href");
            QString target;
            if (href.startsWith(u'#')) {
                // The page names an id percent-encoded.
                const QString id = ids.target(QUrl::fromPercentEncoding(href.mid(1).toUtf8()));
                if (!id.isEmpty())
                    target = u'#' + id;
            } else {
                target = picturerules::linkTarget(href);
                if (!target.isEmpty() && !readersTakeHost(target))
                    target.clear();
            }
            if (!target.isEmpty()) {
                t.set(QStringLiteral("href"), target);
            } else if (t.has(u"id")) {
                t.remove(u"href");
            } else {
                // Balanced: links do not nest, so the next close of a link is its own.
                for (size_t e = k + 1; e < tokens.size(); ++e) {
                    if (tokens[e].isEnd(u"a")) {
                        tokens.erase(tokens.begin() + qsizetype(e));
                        break;
                    }
                }
                tokens.erase(tokens.begin() + qsizetype(k));
                --k;
            }
        }
    }

    const std::vector<qxm::BlockRow> &m_rows;
    const QString &m_imagesUrl;
    ebookpictures::Pictures &m_pictures;
    QSet<QString> m_shown;  // the names of the pictures the page shows
    Body m_body;
};

// The first line of a block's text, trimmed, with the converter's "&lt;"
// read as "<", as the chapter list holds its titles.
QString firstLine(const QString &text, const QString &eol)
{
    const qsizetype end = eol.isEmpty() ? -1 : text.indexOf(eol);
    const QString line = textops::trim(end < 0 ? text : text.left(end));
    return line.contains(u'&') ? QString(line).replace(QStringLiteral("&lt;"), QStringLiteral("<")) : line;
}

}  // namespace

Body make(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, ebookpictures::Pictures &pictures)
{
    return Builder(rows, imagesUrl, pictures).make();
}

Body make(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, const ebookpictures::Lookup &lookup)
{
    ebookpictures::Pictures pictures(lookup);
    return make(rows, imagesUrl, pictures);
}

QStringList sectionTargets(const Body &body, const std::vector<qxm::BlockRow> &rows, const QStringList &chapterRows,
                           const QString &eol)
{
    QStringList targets;
    size_t from = 1;
    for (qsizetype j = 1; j + 1 < chapterRows.size(); ++j) {
        const QString title = textops::trim(chapterRows[j]);
        QString target;
        for (size_t r = from; !title.isEmpty() && r < rows.size(); ++r) {
            if (!rows[r][qxm::glbctag].startsWith(QLatin1String("bh")) || firstLine(rows[r][qxm::glbccell2], eol) != title)
                continue;
            target = r < body.headingIds.size() ? body.headingIds[r] : QString();
            from = r + 1;
            break;
        }
        targets.append(target);
    }
    return targets;
}

}  // namespace ebookbody
