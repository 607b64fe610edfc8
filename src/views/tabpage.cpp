#include "views/tabpage.h"

#include "kits/escape.h"

namespace views {

QString tabPage(int tab, const QString &chapterText, const QString &eol)
{
    const QString n = QString::number(tab);
    const QString escaped = escape::htmlTextStrict(chapterText);
    QString page;
    page.reserve(escaped.size() + 600);
    page += QStringLiteral("<body style=background:lightblue>");
    page += QStringLiteral("<button style=float:right;font-size:18px; onclick=\"gototab(") + n
            + QStringLiteral(")\">&gt;</button><br /><br />");
    // The parser drops one line end right after the opening tag: the one
    // put there keeps a text that begins with a line end whole.
    page += QStringLiteral("<button style=float:right;font-size:18px; onclick=\"docloser()\">x</button>"
                           "<textarea readonly style=margin-top:-28px;font-size:18px;width:85%;height:95%>\n");
    page += escaped;
    page += QStringLiteral("</textarea>");
    page += eol + eol
            + QStringLiteral("<script>function docloser(){document.title=\"do-closer\";document.title=\"reset\"}"
                             "</script>");
    page += eol + eol + QStringLiteral("<script>function gototab(whichtab){document.title=\"go-to-tab-") + n
            + QStringLiteral("\";document.title=\"reset\"}</script>");
    return page;
}

}  // namespace views
