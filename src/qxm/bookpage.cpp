#include "qxm/bookpage.h"

#include "kits/textops.h"
#include "qxm/bookpageparts.h"

namespace bookpage {

namespace {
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
    c += parts::buttonOpening + j + parts::buttonOnclick + j + parts::buttonStyle + j + parts::buttonClosing;
    c += e2;
    c += parts::divisionOpening + j + parts::divisionOnclick + j + parts::divisionStyle + html
         + parts::divisionClosing;
    c += e2;
    if (textops::inStr(c, QStringLiteral("class=\"mte\"")))
        c += QStringLiteral("</div>") + e2;
    if (textops::inStr(c, QStringLiteral("class=\"mtb\""))) {
        ++*gourdNumber;
        c.prepend(e2 + parts::gourdOpening + QString::number(*gourdNumber) + QStringLiteral("\">") + eol);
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
    chunks << parts::firstGourd;
    int gourd = 1;
    for (int j = 1; j <= lastChunk(rows); ++j)
        chunks << chunk(j, rows[size_t(j)][htmlColumn], &gourd, eol);

    QString body;
    body.reserve(int(rows.size()) * 600 + 4096);
    body += e2 + parts::fadeTop;
    body += chunks.join(e2);
    body += eol + QStringLiteral("</body>") + eol + QStringLiteral("</html>") + e4;
    body += parts::fadeBottom + e2 + parts::doubleClickScript + e4 + parts::chunkScript + e4 + e4 + parts::clickScript + e4;

    // "autotoc", in any letter case, becomes the contents box.
    if (textops::inStr(body, QStringLiteral("autotoc")))
        body = textops::replaceAll(body, QStringLiteral("autotoc"), contentsBox(rows, info, titleId, eol));

    QString page = pageTemplate + body + parts::magicMark + e2 + QStringLiteral("</body></html>");
    if (yellow)
        page = textops::replaceFirst(page, QStringLiteral("<body style=width:98%;"),
                                     QStringLiteral("<body style=background:yellow;width:98%;"));
    return page;
}

}  // namespace bookpage
