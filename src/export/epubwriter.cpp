/*
 * Writes the EPUB container line, the OPF package and the NCX navigation text, and derives the
 * book's title and author from the block table. The title comes from the second row of the table
 * and the author from the third. The package gives its own ids before the picture ids, so no
 * picture item can take one of them. Both packageText and navigationText join their lines with the
 * run's line end, and the caller adds the final one.
 */
#include "export/epubwriter.h"

#include "export/ebookmarkup.h"
#include "kits/escape.h"
#include "kits/textops.h"
#include "qxm/picturerules.h"

namespace epubwriter {

namespace {

using escape::xmlText;

const QString kNcxNamespace = QStringLiteral("http://www.daisy.org/z3986/2005/ncx/");

// Returns a reference, so a row beyond the table needs the static empty string to stay valid after
// the call.
const QString &cellText(const std::vector<qxm::BlockRow> &rows, size_t row)
{
    static const QString none;
    return row < rows.size() ? rows[row][qxm::glbccell2] : none;
}

}  // namespace

QString containerLine(const QString &name)
{
    // Points the reader at the package at the top of the EPUB folder; for example, the name "book"
    // gives full-path="book.opf".
    return QStringLiteral("<?xml version=\"1.0\"?><container version=\"1.0\" "
                          "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                          "<rootfile full-path=\"")
           + name
           + QStringLiteral(".opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
}

QString bookTitle(const std::vector<qxm::BlockRow> &rows)
{
    // Takes the second row's cell with any picture user info removed, then trims blanks from both
    // ends.
    return textops::trim(picturerules::withoutPictureUserInfo(cellText(rows, 1)));
}

QString author(const QString &authorLine)
{
    QString a = textops::trim(picturerules::withoutPictureUserInfo(authorLine));
    // Drops a leading "by " in any letter case and the blanks after it, so "By Mark Twain" gives
    // "Mark Twain".
    if (a.startsWith(QStringLiteral("by "), Qt::CaseInsensitive))
        a = textops::trim(a.mid(3));
    return a;
}

QString fileAs(const QString &author)
{
    // An empty author gives an empty file-as value rather than a lone comma.
    if (author.isEmpty())
        return {};
    // Only the first blank splits the name, so the first word is moved to the end after a comma.
    // For example, "Mark Twain" gives " Twain, Mark " and then "Twain, Mark", and "Plato" gives
    // "Plato,".
    const qsizetype blank = author.indexOf(u' ');
    if (blank < 0)
        return author + u',';
    return textops::trim(author.mid(blank) + QStringLiteral(", ") + author.left(blank + 1));
}

QString packageText(const std::vector<qxm::BlockRow> &rows, const ebookbody::Body &body, const QString &name,
                    const QString &eol)
{
    // The author is read from the table's third row and the title from its second.
    const QString writer = author(cellText(rows, 2));
    const QString title = bookTitle(rows);
    const QString html = name + QStringLiteral(".html");

    QStringList l;
    l << QStringLiteral("<?xml version='1.0' encoding='utf-8'?>")
      << QStringLiteral("<package xmlns=\"http://www.idpf.org/2007/opf\" xmlns:opf=\"http://www.idpf.org/2007/opf\"")
      << QStringLiteral("xmlns:tei=\"http://www.tei-c.org/ns/1.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"")
      << QStringLiteral("xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"")
      << QStringLiteral("unique-identifier=\"bookid\" version=\"2.0\">")
      << QStringLiteral("<metadata>")
      << QStringLiteral("<dc:title>") + xmlText(title) + QStringLiteral("</dc:title>")
      << QStringLiteral("<dc:creator opf:file-as=\"") + xmlText(fileAs(writer)) + QStringLiteral("\" opf:role=\"aut\">")
             + xmlText(writer) + QStringLiteral("</dc:creator>")
      << QStringLiteral("<dc:publisher>morlex(ps)</dc:publisher>")
      << QStringLiteral("<dc:rights>copyright fill-in-the-year-stamp-here -- all rights reserved</dc:rights>")
      << QStringLiteral("<dc:language>en-us</dc:language>")
      << QStringLiteral("<dc:language xsi:type=\"dcterms:RFC3066\">en-us</dc:language>")
      << QStringLiteral("<dc:subject>doing the test thing, at fill-in-the-datetime-stamp-here pacific</dc:subject>")
      << QStringLiteral("<dc:identifier opf:scheme=\"ISBN\" id=\"bookid\">urn:isbn:0000000000000</dc:identifier>")
      << QStringLiteral("<dc:date>2017-08-07</dc:date>")
      << QStringLiteral("<meta name=\"cover\" content=\"") + name + QStringLiteral("-cover.jpg\"/>")
      << QStringLiteral("</metadata>")
      << QStringLiteral("<manifest>")
      << QStringLiteral("<item id=\"ncx\" media-type=\"application/x-dtbncx+xml\" href=\"") + name
             + QStringLiteral(".ncx\"/>")
      << QStringLiteral("<item id=\"") + html + QStringLiteral("\" href=\"") + html
             + QStringLiteral("\" media-type=\"application/xhtml+xml\"/>");
    // The package's own ids come first; a picture's id is its name made
    // an id, unique among them.
    ebookmarkup::IdMap ids;
    // The page's manifest id is its file name, so that name and the two fixed ids are reserved
    // before any picture claims one.
    for (const QString &own : {QStringLiteral("bookid"), QStringLiteral("ncx"), html})
        ids.reserve(own);
    // A picture's id is made from its file name, with "-2", "-3" and so on added on a clash. For
    // example, "1.jpg" starts with a digit and so becomes "id-1.jpg".
    for (const ebookpictures::Picture &picture : body.pictures) {
        // The file name is URI-encoded first and then escaped for the attribute, in that order.
        l << QStringLiteral("<item id=\"") + ids.claim(picture.file) + QStringLiteral("\" href=\"")
                 + escape::xmlAttributeValue(escape::uriEncoded(picture.file))
                 + QStringLiteral("\" media-type=\"") + picture.mediaType + QStringLiteral("\" />");
    }
    l << QStringLiteral("</manifest>") << QString() << QStringLiteral("<spine toc=\"ncx\">")
      << QStringLiteral("<itemref idref=\"") + html + QStringLiteral("\"/>") << QStringLiteral("</spine>");
    // Only references whose target the page has; no guide without one.
    QStringList guide;
    // An empty target means the page has no such anchor, so its reference is left out rather than
    // pointing at "name.html#".
    if (!body.titleTarget.isEmpty())
        guide << QStringLiteral("<reference type=\"start\" title=\"start\" href=\"") + html + u'#' + body.titleTarget
                     + QStringLiteral("\" />");
    if (!body.tocTarget.isEmpty())
        guide << QStringLiteral("<reference type=\"toc\" title=\"table of contents\" href=\"") + html + u'#'
                     + body.tocTarget + QStringLiteral("\"/>");
    if (!guide.isEmpty())
        l << QString() << QStringLiteral("<guide>") << guide << QStringLiteral("</guide>");
    l << QStringLiteral("</package>");
    // There is no line end after "</package>"; the caller's file entry adds it.
    return l.join(eol);
}

QString navigationText(const QStringList &chapterRows, const QStringList &targets, const QString &name,
                       const QString &eol)
{
    QStringList l;
    l << QStringLiteral("<?xml version='1.0' encoding='utf-8'?>")
      << QStringLiteral("<ncx xmlns=\"") + kNcxNamespace + QStringLiteral("\" version=\"2005-1\" xml:lang=\"en-us\">")
      << QStringLiteral("<head>") << QStringLiteral("<meta content=\"urn:isbn:0000000000000\" name=\"dtb:uid\"/>")
      << QStringLiteral("<meta content=\"2\" name=\"dtb:depth\"/>")
      << QStringLiteral("<meta content=\"0\" name=\"dtb:totalPageCount\"/>")
      << QStringLiteral("<meta content=\"0\" name=\"dtb:maxPageNumber\"/>") << QStringLiteral("</head>") << QString()
      << QStringLiteral("<docTitle><text>howto</text></docTitle>") << QString() << QStringLiteral("<navMap>");
    // Every content source is "<name>.html#" followed by a row's target id.
    const QString target = name + QStringLiteral(".html#");
    int point = 0;
    // The first and last rows of the chapter list are skipped. targets[j-1] belongs to row j, so a
    // list of five rows looks at rows 1 to 3 and targets 0 to 2. A list with fewer than three rows
    // gives an empty navMap.
    for (qsizetype j = 1; j <= chapterRows.size() - 2; ++j) {
        const QString &title = chapterRows[j];
        const QString id = j - 1 < targets.size() ? targets[j - 1] : QString();
        // A chapter with no target gets no navPoint and uses up no number. If row 2 of rows 1 to 3
        // has none, rows 1 and 3 become navPoint-1 and navPoint-2, so playOrder stays consecutive.
        if (id.isEmpty())
            continue;
        const QString k = QString::number(++point);
        l << QString()
          << QStringLiteral("<navPoint id=\"navPoint-") + k + QStringLiteral("\" playOrder=\"") + k + QStringLiteral("\">")
          << QStringLiteral("<navLabel><text>") + xmlText(picturerules::withoutPictureUserInfo(title))
                 + QStringLiteral("</text></navLabel>")
          << QStringLiteral("<content src=\"") + target + id + QStringLiteral("\" /></navPoint>");
    }
    // The trailing empty element makes the joined text end with a line end after "</ncx>".
    l << QString() << QStringLiteral("</navMap>") << QStringLiteral("</ncx>") << QString();
    return l.join(eol);
}

}  // namespace epubwriter
