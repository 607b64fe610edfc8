#include "qxm/bookpage.h"

#include "kits/textops.h"

namespace bookpage {

namespace {
const QString kFadeTop = QStringLiteral(
    "<p style=\"text-align:center;text-indent:0em;\"><button style=\"text-indent:0;\" "
    "onclick=\"dochunk(9999)\">fade to black</button></p>");
const QString kFadeBottom = QStringLiteral(
    "<p style=\"text-align:center;text-indent:-1.4em;\"><button style=\"text-indent:0;\" "
    "onclick=\"dochunk(9999)\">fade to black</button></p>");
const QString kDoubleClickScript = QStringLiteral(
    "<script>function dodbl(whatchunk){var savetitle=document.title;document.title=whatchunk;"
    "document.title=\"reset reset\";document.title=savetitle}</script>");
const QString kChunkScript = QStringLiteral(
    "<script>function dochunk(whatone){var savetitle=document.title;document.title=whatone;"
    "document.title=savetitle}</script>");
const QString kClickScript = QStringLiteral(
    "<script>document.onclick = function (e){document.title='.';document.title='reset';"
    "e = e || window.event;var element=e.target || e.srcElement;if (element.tagName == 'A') "
    "{var wherego=element.href;var wherefound=wherego.indexOf('#');if (wherefound > 1)"
    "{document.title='internal link';document.title='reset';return true}"
    "document.title=wherego+' external link cancelled -- get back to writing';"
    "document.title='reset';return false;}else {return true;}}</script>");
const QString kMagicMark = QStringLiteral(
    "<div  id=\"magicmark\" style=\"width:10px;height:10px;position:absolute;left:0px;top:1111px;"
    "background-color:purple;\">*</div>");
const QString kEntryStyleTitle = QStringLiteral(
    "<p style=\"margin-bottom:0;padding-bottom:0;margin-top:20px;padding-top:0;text-indent:-40px;"
    "margin-left:60px;width:90%;text-align:left;\">");
const QString kEntryStyle = QStringLiteral(
    "<p style=\"margin-bottom:0;padding-bottom:0;margin-top:0;padding-top:0;text-indent:-40px;"
    "margin-left:60px;width:90%;text-align:left;\">");

QString entry(const QString &style, const QString &id, const QString &text, const QString &eol)
{
    return style + eol + QStringLiteral("<a style=\"color:black\" href=\"#") + qxm::attributeText(id)
           + QStringLiteral("\">") + text + QStringLiteral("</a></p>");
}
}  // namespace

QString contentsBox(const std::vector<qxm::BlockRow> &rows, const std::vector<qxm::RowInfo> &info,
                    const QString &titleId, const QString &eol)
{
    constexpr int text = qxm::glbccell2;
    constexpr int tag = qxm::glbctag;
    QString box = QStringLiteral(
                      "<div style=\"text-align:center;width:80%;margin:auto;background-color:transparent;"
                      "border-width:1px;border-color:brown;border-style:solid;\">")
                  + eol + QStringLiteral("<div style=\"display:inline-block;background-color:cornsilk\">") + eol;
    if (rows.size() > 1)
        box += entry(kEntryStyleTitle, titleId, rows[1][text], eol);
    for (size_t r = 2; r < rows.size(); ++r) {
        if (rows[r][tag].startsWith(QStringLiteral("bh"), Qt::CaseInsensitive))
            box += entry(kEntryStyle, r < info.size() ? info[r].headingId : QString(), rows[r][text], eol);
    }
    box += QStringLiteral("</div></div>");
    return box;
}

QString chunk(int row, const QString &html, int *gourdNumber, const QString &eol)
{
    const QString j = QString::number(row);
    const QString e2 = eol + eol;
    QString c;
    c.reserve(html.size() + 400);
    c += eol.repeated(4);
    c += QStringLiteral("<button id=\"button") + j + QStringLiteral("\" onclick=\"dochunk(") + j
         + QStringLiteral(")\" style=\"clear:both;float:right;font-size:18px;font-size:7px;line-height:1px;"
                          "margin-top:0;padding-top:0;margin-bottom:0;padding-bottom:0\">")
         + j + QStringLiteral("</button>");
    c += e2;
    c += QStringLiteral("<div id=chunk") + j + QStringLiteral(" onclick=\"dodbl(") + j
         + QStringLiteral(")\" style=\"border-width:0px;border-color:lightgray;border-style:solid\">") + html
         + QStringLiteral("</div>");
    c += e2;
    if (textops::inStr(c, QStringLiteral("class=\"mte\"")))
        c += QStringLiteral("</div>") + e2;
    if (textops::inStr(c, QStringLiteral("class=\"mtb\""))) {
        ++*gourdNumber;
        c.prepend(e2 + QStringLiteral("<div class=\"gourdborder\" id=\"roomtospare") + QString::number(*gourdNumber)
                  + QStringLiteral("\">") + eol);
    }
    return c;
}

QString assemble(const QString &pageTemplate, const std::vector<qxm::BlockRow> &rows,
                 const std::vector<qxm::RowInfo> &info, const QString &titleId, const QString &eol,
                 bool yellow)
{
    constexpr int htmlColumn = qxm::glbchtml;
    const QString e2 = eol + eol;
    const QString e4 = e2 + e2;

    // The chunks, joined with two line ends, after the first gourd's opening.
    QStringList chunks;
    chunks.reserve(qsizetype(rows.size()));
    chunks << QStringLiteral("<div class=\"gourdborder\">");
    int gourd = 1;
    for (int j = 1; j <= lastChunk(rows); ++j)
        chunks << chunk(j, rows[size_t(j)][htmlColumn], &gourd, eol);

    QString body;
    body.reserve(int(rows.size()) * 600 + 4096);
    body += e2 + kFadeTop;
    body += chunks.join(e2);
    body += eol + QStringLiteral("</body>") + eol + QStringLiteral("</html>") + e4;
    body += kFadeBottom + e2 + kDoubleClickScript + e4 + kChunkScript + e4 + e4 + kClickScript + e4;

    // "autotoc", in any letter case, becomes the contents box.
    if (textops::inStr(body, QStringLiteral("autotoc")))
        body = textops::replaceAll(body, QStringLiteral("autotoc"), contentsBox(rows, info, titleId, eol));

    QString page = pageTemplate + body + kMagicMark + e2 + QStringLiteral("</body></html>");
    if (yellow)
        page = textops::replaceFirst(page, QStringLiteral("<body style=width:98%;"),
                                     QStringLiteral("<body style=background:yellow;width:98%;"));
    return page;
}

}  // namespace bookpage
