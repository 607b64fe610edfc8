/*
 * Turns a book body and its title into the text of one XHTML page. headLines builds the fixed head
 * line by line. contentPage puts the escaped title into that head, then adds a top paragraph and
 * the body's rows. Both functions only build strings: the caller gives the line end and writes the
 * file.
 */
#include "export/xhtmlwriter.h"

#include "kits/escape.h"
#include "kits/typography.h"
#include "qxm/picturerules.h"

namespace xhtmlwriter {

namespace {
// The style sheet of the page, one rule a line: no page break before h1,
// one before h2, h3 and h4; nothing for h5 and h6.
const char *const kStyleRules[] = {
    "p {}",
    "h1 {text-indent:0; margin:0; padding:0; text-align:center; font-weight:bold;}",
    "h2 {text-indent:0; margin:0; padding:0; text-align:center; font-weight:bold;page-break-before:always}",
    "h3 {text-indent:0; margin:0; padding:0; text-align:center; font-weight:bold;page-break-before:always}",
    "h4 {text-indent:0; margin:0; padding:0; text-align:center; font-weight:bold;page-break-before:always}",
    "blockquote {background-color:honeydew;}",
    "pre {font-family:Georgia,serif;}",
    "i {color:gray;}",
    "code {color:gray;}",
    "table {border:3px solid black; text-align:center; text-indent:0; margin:auto; width:80%;}",
    "td {border:1px solid black; text-align:center; text-indent:0; margin:auto;}",
    "th {border:1px solid black; text-align:center; text-indent:0; margin:auto;}",
    "a {text-decoration:none;}",
    "a:link {text-decoration:none; color:black;}",
    "a:visited {text-decoration:none; color:#333311;}",
    "a:active {text-decoration:none; color:red;}",
    "a:hover {background:#000000; color:#00FF00;}",
};
}  // namespace

QString headLines(const QString &titleLine, const QString &eol)
{
    QString h;
    // The reserve is only a size hint; a long title just grows the string.
    h.reserve(2048);
    auto line = [&](const QString &text) { h += text + eol; };
    line(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "));
    line(QStringLiteral("\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"));
    line(QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">"));
    line(QStringLiteral("<head>"));
    line(QStringLiteral("<title>"));
    line(titleLine);
    line(QStringLiteral("</title>"));
    line(QStringLiteral("<meta content=\"http://www.w3.org/1999/xhtml;"));
    line(QStringLiteral("charset=utf-8\" http-equiv=\"Content-Type\"/>"));
    line(QStringLiteral("<style type=\"text/css\">"));
    // The rules go into the sheet one per line, in the array's order. fromLatin1 is enough because
    // every rule is plain ASCII.
    for (const char *rule : kStyleRules)
        line(QString::fromLatin1(rule));
    line(QStringLiteral("</style>"));
    line(QStringLiteral("</head>"));
    line(QStringLiteral("<body>"));
    return h;
}

QString contentPage(const ebookbody::Body &body, const QString &booktitle, const QString &eol)
{
    const QString e2 = eol + eol;
    const QString dash = QStringLiteral(" -- ");
    // Estimate of the page's length: 4096 for the head and tags, plus each row with its two line
    // ends. For example, 100 rows of 50 characters with "\n" give 4096 + 100 × 52 = 9296.
    qsizetype size = 4096;
    for (const QString &row : body.rows)
        size += row.size() + e2.size();

    QString page;
    // The extra sixteenth (581 in the example) leaves room for each " -- " growing into the longer
    // " &#8212; ".
    page.reserve(size + size / 16);
    // The dash goes into the words, never into a tag or an address.
    page += headLines(escape::xmlFromHtmlText(typography::inHtml(picturerules::withoutPictureUserInfo(booktitle), dash,
                                                                 QStringLiteral(" &mdash; "))),
                      eol);
    page += eol;
    page += QStringLiteral("<p id=\"top\">&#160;</p>") + eol;
    // The loop starts at 1, so row 0 is never written. A body with no rows, or only row 0, gives
    // just the head, the top paragraph and the closing tags.
    for (size_t r = 1; r < body.rows.size(); ++r) {
        page += e2;
        // Rows go in without escaping here, and their dash is written as a number directly. The
        // title's " &mdash; " only becomes a number inside xmlFromHtmlText.
        page += typography::inHtml(body.rows[r], dash, QStringLiteral(" &#8212; "));
    }
    page += e2 + QStringLiteral("</body>") + eol + QStringLiteral("</html>") + eol;
    return page;
}

}  // namespace xhtmlwriter
