/*
 * Builds the tinted page by text edits alone: tint strips one closing body and html tag, then
 * appends a colour style element; untint only appends the black one.
 */
#include "editing/csstint.h"

namespace csstint {

namespace {
QString removeFirst(QString page, QLatin1StringView tag)
{
    const qsizetype at = page.indexOf(tag, 0, Qt::CaseInsensitive);
    if (at >= 0)
        page.remove(at, tag.size());
    return page;
}
}  // namespace

QString styleElement(int n)
{
    static const char *const colours[] = {"black", "red", "gray", "blue"};
    // Any n outside 1 to 3 picks index 0, so n 7 gives black.
    const QString c = QLatin1StringView(colours[n >= 1 && n <= 3 ? n : 0]);
    return QStringLiteral("<style>p {color:") + c + QStringLiteral("} #chunk10 {color:") + c
           + QStringLiteral("}</style>");
}

QString tint(const QString &page, int n)
{
    QString out = removeFirst(removeFirst(page, QLatin1StringView("</body>")), QLatin1StringView("</html>"));
    return out + styleElement(n);
}

QString untint(const QString &page)
{
    return page + styleElement(0);
}

QStringList captions(int active)
{
    QStringList out;
    for (int n = 1; n <= 3; ++n)
        out << QStringLiteral("css%1").arg(n) + (n == active ? QStringLiteral(" active") : QString());
    return out;
}

}  // namespace csstint
