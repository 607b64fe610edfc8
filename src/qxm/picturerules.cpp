#include "qxm/picturerules.h"

#include "kits/escape.h"
#include "kits/textops.h"

#include <QUrl>

#include <algorithm>
#include <vector>

namespace picturerules {

namespace {

const QString jpg = QStringLiteral(".jpg");
const QString jpeg = QStringLiteral(".jpeg");
const QString png = QStringLiteral(".png");
const QString gif = QStringLiteral(".gif");

bool holds(const QString &text, const QString &what)
{
    return textops::inStr(text, what) > 0;
}

bool ascii(const QString &s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

bool namesPicture(const QString &text)
{
    return holds(text, jpg) || holds(text, png) || holds(text, gif);
}

bool pictureFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\'))
        return false;
    for (const QString &ext : {jpg, jpeg, png, gif})
        if (name.endsWith(ext, Qt::CaseInsensitive) && name.size() > ext.size())
            return true;
    return false;
}

const QStringList &fileNamePatterns()
{
    static const QStringList patterns = {u'*' + jpg, u'*' + jpeg, u'*' + png, u'*' + gif};
    return patterns;
}

QString withoutExtensions(QString name)
{
    for (const QString &ext : {jpg, jpeg, gif, png})
        name = textops::replaceFirst(name, ext, QString());
    return name;
}

QString afterSlashes(QString s, int times)
{
    for (int k = 0; k < times; ++k) {
        const qsizetype slash = s.indexOf(u'/');
        if (slash < 0)
            break;
        s = s.mid(slash + 1);
    }
    return s;
}

QString webPictureAddress(const QString &text)
{
    const QString t = textops::trim(text);
    const int http = textops::inStr(t, QStringLiteral("http"));
    if (http == 0)
        return {};
    const int dot = textops::inStr(http, t, jpg);
    if (dot == 0)
        return {};
    return t.mid(http - 1, dot - http + 1) + QStringLiteral("jpg");
}

QString nameOfAddress(const QString &address)
{
    return afterSlashes(address, 8);
}

namespace {

// The address without what ends the sentence it stands in: its last
// ".", ",", ";", ":", "!" and "?", and a last ")" that closes no "(" of
// the address, as long as one of them ends it.
QStringView withoutTrailingPunctuation(QStringView address)
{
    qsizetype end = address.size();
    auto sentence = [](QChar c) {
        return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?';
    };
    if (end == 0 || !(sentence(address[end - 1]) || address[end - 1] == u')'))
        return address;
    // Which ")" close a "(" before them.
    std::vector<bool> closes(size_t(end), false);
    int open = 0;
    for (qsizetype k = 0; k < end; ++k) {
        if (address[k] == u'(') {
            ++open;
        } else if (address[k] == u')' && open > 0) {
            --open;
            closes[size_t(k)] = true;
        }
    }
    while (end > 0 && (sentence(address[end - 1]) || (address[end - 1] == u')' && !closes[size_t(end - 1)])))
        --end;
    return address.left(end);
}

}  // namespace

QString linkTarget(const QString &typed)
{
    const QString address = withoutTrailingPunctuation(typed).toString();
    const qsizetype colon = address.indexOf(QLatin1String("://"));
    if (colon < 0)
        return {};
    const QStringView scheme = QStringView(address).left(colon);
    if (scheme.compare(u"http", Qt::CaseInsensitive) != 0 && scheme.compare(u"https", Qt::CaseInsensitive) != 0)
        return {};
    const qsizetype from = colon + 3;
    qsizetype to = from;
    while (to < address.size() && address[to] != u'/' && address[to] != u'?' && address[to] != u'#')
        ++to;
    const QString authority = address.mid(from, to - from);
    // User info names a host to the reader that the link does not go to.
    if (authority.contains(u'@'))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(authority, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() == 0)
        return {};
    // A host in other letters in punycode; an ASCII one as written (it
    // holds nothing a URL cannot: an IPv6 host keeps its brackets).
    const QString host = ascii(authority) ? authority : url.authority(QUrl::FullyEncoded);
    return address.left(from) + host + escape::uriEncoded(address.mid(to));
}

}  // namespace picturerules
