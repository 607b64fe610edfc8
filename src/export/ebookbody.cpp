#include "export/ebookbody.h"

#include "export/ebookmarkup.h"
#include "kits/escape.h"
#include "kits/textops.h"

#include <QHash>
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

// A heading whose link back to the contents holds a link of its own (a
// note reference, a web address) loses the link back: links cannot nest.
void dropNestingBackLink(Tokens &tokens)
{
    for (size_t h = 0; h + 1 < tokens.size(); ++h) {
        if (!isHeading(tokens[h]))
            continue;
        const Token &back = tokens[h + 1];
        if (!back.isStart(u"a") || !back.value(u"href").startsWith(u'#'))
            return;
        int depth = 0;
        bool inner = false;
        for (size_t k = h + 1; k < tokens.size(); ++k) {
            if (tokens[k].isStart(u"a")) {
                inner = inner || depth > 0;
                ++depth;
            } else if (tokens[k].isEnd(u"a") && --depth == 0) {
                if (inner) {
                    tokens.erase(tokens.begin() + qsizetype(k));
                    tokens.erase(tokens.begin() + qsizetype(h + 1));
                }
                return;
            } else if (tokens[k].isEnd(tokens[h].text)) {
                break;
            }
        }
        if (inner)
            tokens.erase(tokens.begin() + qsizetype(h + 1));  // its close tag never came
        return;
    }
}

// A picture's name from its web address: up to eight leading parts cut.
QString nameOfAddress(QString address)
{
    for (int k = 0; k < 8; ++k) {
        const qsizetype slash = address.indexOf(u'/');
        if (slash < 0)
            break;
        address = address.mid(slash + 1);
    }
    return address;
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

struct PictureState {
    bool copied = false;
};

class Builder {
public:
    Builder(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, const PictureLookup &lookup)
        : m_rows(rows), m_imagesUrl(imagesUrl), m_lookup(lookup)
    {
    }

    Body make()
    {
        const size_t n = m_rows.size();
        std::vector<Tokens> page(n);
        for (size_t r = 1; r < n; ++r)
            page[r] = blockTokens(r);

        // Ids in page order, through one map.
        ebookmarkup::IdMap ids;
        ids.reserve(QStringLiteral("top"));
        m_body.headingIds.assign(n, QString());
        for (size_t r = 1; r < n; ++r) {
            bool headingSeen = false;
            for (Token &t : page[r]) {
                const bool heading = !headingSeen && isHeading(t);
                headingSeen = headingSeen || heading;
                if (t.kind == Token::End || t.kind == Token::Text || !t.has(u"id"))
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
        if (n > 1)
            m_body.titleTarget = m_body.headingIds[1];
        m_body.tocTarget = ids.target(QStringLiteral("table_of_contents"));

        m_body.rows.assign(n, QString());
        for (size_t r = 1; r < n; ++r) {
            resolveLinks(page[r], ids);
            m_body.rows[r] = ebookmarkup::xml(page[r]);
        }
        return std::move(m_body);
    }

private:
    Tokens blockTokens(size_t r)
    {
        QString html = textops::replaceAll(m_rows[r][qxm::glbchtml], m_imagesUrl, QString());
        html = textops::replaceAll(html, QStringLiteral("\"<\""), QStringLiteral("\"&lt;\""));
        Tokens tokens = ebookmarkup::parsed(html);
        dropNestingBackLink(tokens);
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
            const QString src = t.value(u"src");
            if (ebookmarkup::hasScheme(src)) {
                // Converted without an images folder: it has no local copy.
                const QString name = nameOfAddress(src);
                if (!m_pictures.contains(name)) {
                    m_pictures.insert(name, {false});
                    m_body.notCopied.push_back({name, QStringLiteral("no images folder")});
                }
                putLink(out, src, name);
                continue;
            }
            const QString name = QUrl::fromPercentEncoding(src.toUtf8());
            if (copy(name)) {
                Token img = t;
                img.set(QStringLiteral("src"), name);
                out.push_back(std::move(img));
            } else {
                putLink(out, webPictureAddress(blockText), name);
            }
        }
        return out;
    }

    // Whether the picture is copied beside the page; looked up once.
    bool copy(const QString &name)
    {
        const auto known = m_pictures.constFind(name);
        if (known != m_pictures.cend())
            return known->copied;
        QString why;
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) {
            why = QStringLiteral("its name is no file name");
        } else if (!m_lookup) {
            why = QStringLiteral("no images folder");
        } else {
            Found f = m_lookup(name);
            const QString type = f.ok ? mediaType(f.bytes) : QString();
            if (!f.ok)
                why = f.error.isEmpty() ? QStringLiteral("no copy in the images folder") : f.error;
            else if (type.isEmpty())
                why = QStringLiteral("not a JPEG, PNG or GIF picture");
            else
                m_body.pictures.push_back({name, std::move(f.bytes), type});
        }
        if (!why.isEmpty())
            m_body.notCopied.push_back({name, why});
        m_pictures.insert(name, {why.isEmpty()});
        return why.isEmpty();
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
                t.set(QStringLiteral("src"), ebookmarkup::uriEncoded(t.value(u"src")));
            if (!t.isStart(u"a") || !t.has(u"href"))
                continue;
            const QString href = t.value(u"href");
            QString target;
            if (href.startsWith(u'#')) {
                const QString id = ids.target(href.mid(1));
                if (!id.isEmpty())
                    target = u'#' + id;
            } else if (ebookmarkup::hasScheme(href)) {
                target = ebookmarkup::uriEncoded(href);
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
    const PictureLookup &m_lookup;
    QHash<QString, PictureState> m_pictures;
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

Body make(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, const PictureLookup &lookup)
{
    return Builder(rows, imagesUrl, lookup).make();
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

QString mediaType(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    return {};
}

QString webPictureAddress(const QString &blockText)
{
    const QString t = textops::trim(blockText);
    const qsizetype http = t.indexOf(QLatin1String("http"), 0, Qt::CaseInsensitive);
    if (http < 0)
        return {};
    const qsizetype dot = t.indexOf(QLatin1String(".jpg"), http, Qt::CaseInsensitive);
    if (dot < 0)
        return {};
    return t.mid(http, dot + 1 - http) + QStringLiteral("jpg");
}

}  // namespace ebookbody
