#include "export/mobiwriter.h"

#include "export/xhtmlwriter.h"
#include "kits/textops.h"

namespace mobiwriter {

using textops::replaceAll;

QString mobiPage(const ebookbody::Body &body, const QString &eol)
{
    const QString e4 = eol + eol + eol + eol;
    qsizetype size = 4096;
    for (const QString &row : body.rows)
        size += row.size() + e4.size();

    QString page;
    page.reserve(size);
    page += xhtmlwriter::headLines(QStringLiteral("ok"), eol);
    page += eol;
    for (size_t r = 1; r < body.rows.size(); ++r)
        page += body.rows[r] + e4;
    page += QStringLiteral("</body></html>");
    return page;
}

QString mobiPackage(const QString &packageText, const QString &name)
{
    const QString package = replaceAll(packageText, name + QStringLiteral(".html"), name + QStringLiteral("-mobi.html"));
    return replaceAll(package, name + QStringLiteral(".ncx"), name + QStringLiteral("-mobi.ncx"));
}

QString mobiNavigation(const QString &navigationText, const QString &name)
{
    // The mobi page has no "top" paragraph: such a point leads to the page.
    const QString page = name + QStringLiteral("-mobi.html");
    const QString text = replaceAll(navigationText, name + QStringLiteral(".html#top\""), page + u'"');
    return replaceAll(text, name + QStringLiteral(".html"), page);
}

}  // namespace mobiwriter
