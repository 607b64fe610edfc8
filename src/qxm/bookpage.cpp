#include "qxm/bookpage.h"

#include "kits/escape.h"
#include "kits/textops.h"
#include "qxm/balance.h"
#include "qxm/bookpageparts.h"
#include "qxm/picturerules.h"
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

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
    return style + eol + QStringLiteral("<a style=\"color:black\" href=\"") + qxm::idLink(id)
           + QStringLiteral("\">") + escape::htmlCleaned(picturerules::withoutPictureUserInfo(text))
           + QStringLiteral("</a></p>");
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

namespace {
const QString kAutotoc = QStringLiteral("autotoc");

// What a block's html holds of the marks the assembly looks for.
struct Marks {
    bool autotoc = false;
    bool closes = false;  // class="mte": the chunk closes a gourd
    bool opens = false;   // class="mtb": the chunk opens a gourd
};

Marks marksOf(QStringView html)
{
    static const textops::FoldedMatcher autotoc(u"autotoc");
    Marks m;
    m.autotoc = autotoc.isIn(html);
    // The gourd marks are found by their "=", which no letter case
    // changes (a fast search of one character).
    for (qsizetype eq = html.indexOf(u'=', 5); eq >= 0 && !(m.closes && m.opens); eq = html.indexOf(u'=', eq + 1)) {
        if (textops::foldedAt(html, eq - 5, u"class=\"mt")) {
            m.closes = m.closes || textops::foldedAt(html, eq + 4, u"e\"");
            m.opens = m.opens || textops::foldedAt(html, eq + 4, u"b\"");
        }
    }
    return m;
}

const QString kBodyTag = QStringLiteral("<body style=width:98%;");
const QString kYellowBodyTag = QStringLiteral("<body style=background:yellow;width:98%;");

// A page written as UTF-8, piece by piece, into room made for it: a huge
// book's page is held as long as the book is, at half the size of UTF-16.
class Utf8Page {
public:
    explicit Utf8Page(qsizetype room) { m_bytes.reserve(room); }
    Utf8Page &operator+=(QStringView piece)
    {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + m_utf8.requiredSpace(piece.size()));
        char *end = m_utf8.appendToBuffer(m_bytes.data() + at, piece);
        m_bytes.truncate(end - m_bytes.constData());
        return *this;
    }
    Utf8Page &operator+=(const QString &piece) { return *this += QStringView(piece); }
    QByteArray take()
    {
        // The room left over goes back (a huge book's page is held for long).
        m_bytes.squeeze();
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
};

// Appends chunk `row` to out, with `html` in its division. Whether the
// chunk closes or opens a gourd comes from the marks of the row's own
// html: the chunk's markup around it can hold neither mark.
template <typename Out>
void appendChunk(Out &out, int row, const Marks &marks, QStringView html, Gourds *gourds,
                 const QString &eol)
{
    const QString j = QString::number(row);
    if (marks.opens) {
        ++gourds->number;
        ++gourds->open;
        out += eol;
        out += eol;
        out += parts::gourdOpening;
        out += QString::number(gourds->number);
        out += QStringLiteral("\">");
        out += eol;
    }
    for (int k = 0; k < 4; ++k)
        out += eol;
    out += parts::buttonOpening;
    out += j;
    out += parts::buttonOnclick;
    out += j;
    out += parts::buttonStyle;
    out += j;
    out += parts::buttonClosing;
    out += eol;
    out += eol;
    out += parts::divisionOpening;
    out += j;
    out += parts::divisionOnclick;
    out += j;
    out += parts::divisionStyle;
    out += html;
    out += parts::divisionClosing;
    out += eol;
    out += eol;
    if (marks.closes && gourds->open > 0) {
        --gourds->open;
        out += parts::divisionClosing;
        out += eol;
        out += eol;
    }
}
}  // namespace

QString chunk(int row, const QString &html, Gourds *gourds, const QString &eol)
{
    QString c;
    c.reserve(html.size() + 420);
    appendChunk(c, row, marksOf(html), html, gourds, eol);
    return c;
}

QString closing(const Gourds &gourds)
{
    return parts::divisionClosing.repeated(std::max(0, gourds.open));
}

QByteArray assemble(const QString &pageTemplate, const std::vector<qxm::BlockRow> &rows,
                    const std::vector<qxm::RowInfo> &info, const QString &titleId, const QString &eol,
                    bool yellow)
{
    constexpr int htmlColumn = qxm::glbchtml;
    const QString e2 = eol + eol;
    const QString e4 = e2 + e2;
    const int last = lastChunk(rows);

    // The page is written once, left to right, into room made for it.
    qsizetype size = pageTemplate.size() + kYellowBodyTag.size() + 4096;
    for (int j = 1; j <= last; ++j)
        size += rows[size_t(j)][htmlColumn].size() + 420 + 8 * eol.size();
    Utf8Page page(size);

    // The template, with the yellow body of the conversion's own page.
    const qsizetype bodyTag = yellow ? pageTemplate.indexOf(kBodyTag, 0, Qt::CaseInsensitive) : -1;
    if (bodyTag >= 0) {
        page += QStringView(pageTemplate).left(bodyTag);
        page += kYellowBodyTag;
        page += QStringView(pageTemplate).mid(bodyTag + kBodyTag.size());
    } else {
        page += pageTemplate;
    }

    // The chunks, two line ends apart, after the first gourd's opening.
    // "autotoc", in any letter case, becomes the contents box: only a
    // block's own html can hold it.
    page += e2;
    page += parts::fadeTop;
    page += parts::firstGourd;
    Gourds gourds;
    QString box;
    for (int j = 1; j <= last; ++j) {
        const QString &html = rows[size_t(j)][htmlColumn];
        page += e2;
        const Marks marks = marksOf(html);
        if (marks.autotoc) {
            if (box.isNull())
                box = contentsBox(rows, info, titleId, eol);
            // In the block's text only (an id or an address keeps the
            // word); the box never stands inside a paragraph, a heading
            // or a link, but right after it.
            appendChunk(page, j, marks, qxm::balancedHtml(qxm::replacedAsBlock(html, kAutotoc, box)), &gourds, eol);
        } else {
            appendChunk(page, j, marks, html, &gourds, eol);
        }
    }
    // The gourds still open close before the end of document (the Desktop
    // copy keeps the page up to there).
    page += closing(gourds);

    page += eol;
    page += QStringLiteral("</body>");
    page += eol;
    page += QStringLiteral("</html>");
    page += e4;
    page += parts::fadeBottom;
    page += e2;
    page += parts::doubleClickScript;
    page += e4;
    page += parts::chunkScript;
    page += e4;
    page += e4;
    page += parts::clickScript;
    page += e4;
    page += parts::magicMark;
    page += e2;
    page += QStringLiteral("</body></html>");

    // A template without the body tag: the first one anywhere in the page.
    if (yellow && bodyTag < 0)
        return textops::replaceFirst(QString::fromUtf8(page.take()), kBodyTag, kYellowBodyTag).toUtf8();
    return page.take();
}

}  // namespace bookpage
