#include "export/mobiwriter.h"

#include "export/xhtmlwriter.h"
#include "kits/escape.h"
#include "kits/textops.h"

namespace mobiwriter {

using textops::replaceAll;

QString mobiPage(const std::vector<qxm::BlockRow> &rows, const QString &imagesUrl, const QString &eol)
{
    const QString e4 = eol + eol + eol + eol;
    qsizetype size = 4096;
    for (const qxm::BlockRow &row : rows)
        size += row[qxm::glbchtml].size() + e4.size();

    QString page;
    page.reserve(size + size / 16);
    page += xhtmlwriter::headLines(QStringLiteral("ok"), eol);
    page += eol;
    for (size_t r = 1; r < rows.size(); ++r) {
        const QString html = replaceAll(rows[r][qxm::glbchtml], QStringLiteral("\"<\""), QStringLiteral("\"&lt;\""));
        page += escape::strayAmpersands(replaceAll(html + e4, imagesUrl, QString()));
    }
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
    return replaceAll(navigationText, name + QStringLiteral(".html"), name + QStringLiteral("-mobi.html"));
}

}  // namespace mobiwriter
