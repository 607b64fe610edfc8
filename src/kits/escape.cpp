#include "kits/escape.h"

namespace escape {

namespace {
// "&" and "<" escaped, and ">" as well when `greaterThan` is set.
QString markupEscaped(const QString &text, bool greaterThan)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>' && greaterThan)
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}
}  // namespace

QString htmlText(const QString &text)
{
    return markupEscaped(text, false);
}

QString htmlTextStrict(const QString &text)
{
    return markupEscaped(text, true);
}

QString htmlAttribute(const QString &text)
{
    if (!text.contains(u'"'))
        return text;
    QString out = text;
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

QString jsString(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (const QChar c : s) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\'': out += QStringLiteral("\\'"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'<': out += QStringLiteral("\\u003C"); break;
        case 0x2028: out += QStringLiteral("\\u2028"); break;
        case 0x2029: out += QStringLiteral("\\u2029"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

}  // namespace escape
