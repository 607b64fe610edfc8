#include "kits/pagetemplate.h"

#include <QFile>

QString pageTemplateText()
{
    static const QString text = [] {
        QFile f(QStringLiteral(":/resources/template/page_template.html"));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(f.readAll());
    }();
    return text;
}
