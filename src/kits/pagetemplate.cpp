/*
 * Reads fixed template texts from Qt resources as Latin-1; the page template is read once and
 * cached in a function-local static.
 */
#include "kits/pagetemplate.h"

#include <QFile>

QString templateResourceText(const QString &name)
{
    QFile f(QStringLiteral(":/resources/template/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

QString pageTemplateText()
{
    static const QString text = templateResourceText(QStringLiteral("page_template.html"));
    return text;
}
