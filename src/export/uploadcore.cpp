#include "export/uploadcore.h"

#include <QUrl>

namespace upload {

QString endpointFrom(const QString &environmentValue)
{
    const QString v = environmentValue.trimmed();
    return v.isEmpty() ? QString::fromLatin1(kBuiltInEndpoint) : v;
}

QByteArray formBody(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out("filesave=");
    out.reserve(out.size() + utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
            || c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

QString cutLink(const QString &answer)
{
    const QString trimmed = answer.trimmed();
    if (trimmed.size() <= 8)
        return {};
    const QString rest = trimmed.mid(8);
    const qsizetype p = rest.indexOf(QLatin1String(" target"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return {};
    return rest.left(p + 1).trimmed();
}

bool isOpenableLink(const QString &link)
{
    for (const QChar c : link)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

}  // namespace upload
