/*
 * Finds the address in a page's external-link message and lets through only absolute web
 * addresses.
 */
#include "dialogs/externallink.h"

#include "kits/textops.h"

namespace externallink {

QString address(const QString &title)
{
    const int k = textops::inStr(title, QStringLiteral("external link"));
    // inStr counts from 1, so 0 means no match and left(k - 1) keeps just the text before it.
    if (k == 0)
        return QString();
    return textops::trim(title.left(k - 1));
}

QUrl webUrl(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    if (url.scheme() != u"http" && url.scheme() != u"https")
        return QUrl();
    return url;
}

}  // namespace externallink
