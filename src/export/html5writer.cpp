#include "export/html5writer.h"

#include "kits/textops.h"

namespace html5writer {

using textops::replaceAll;
using textops::replaceFirst;

QString desktopPage(const QString &ghall, const QString &imagesUrl)
{
    return replaceAll(ghall, imagesUrl, QString());
}

QString html5Page(const QString &ghall, const QString &name, const QString &imagesUrl, const QString &eol)
{
    // Where the contents box ends, its paragraph's "</p>" goes.
    QString page = replaceAll(ghall, QStringLiteral("</p></div></div></p></div>"),
                              QStringLiteral("</p></div></div></div>"));
    page = replaceAll(page, QStringLiteral("(9999)\")"), QStringLiteral("(9999)\""));

    // Cut after the "<" of the first "</body>" and complete it again.
    const int body = textops::inStr(page, QStringLiteral("</body>"));
    page.truncate(body);
    page += QStringLiteral("/body></html>") + eol;

    page = replaceFirst(page, QStringLiteral("</body></html>"), QStringLiteral("</div></body></html>"));
    page = replaceFirst(page, QStringLiteral("mytitle"), name);
    page = replaceFirst(page, QStringLiteral("</style>"), QStringLiteral("button {display:none}</style>"));
    const QString e3 = eol + eol + eol;
    for (int pass = 0; pass < 2; ++pass)
        page = replaceAll(page, e3, eol + eol);
    return replaceAll(page, imagesUrl, QString());
}

}  // namespace html5writer
