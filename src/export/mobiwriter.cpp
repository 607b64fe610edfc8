#include "export/mobiwriter.h"

#include "export/xhtmlwriter.h"

#include <vector>

namespace mobiwriter {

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

namespace {

struct Rename {
    QString from;
    QString to;
};

// The attribute value renamed by the first rename whose name is the whole
// value, or the value up to its "#"; else as it stands.
QString renamedValue(QStringView value, const std::vector<Rename> &renames)
{
    for (const Rename &r : renames) {
        if (value.compare(r.from, Qt::CaseInsensitive) == 0)
            return r.to;
        if (value.size() > r.from.size() && value[r.from.size()] == u'#'
            && value.left(r.from.size()).compare(r.from, Qt::CaseInsensitive) == 0)
            return r.to + value.mid(r.from.size()).toString();
    }
    return value.toString();
}

// The package or navigation text with the references to the book's own
// files renamed: the attribute values that are a file's whole name (with
// a fragment after it or none). Nothing between the tags changes (a
// heading's or the book's title that reads the name stays as it reads),
// nor a value that only holds the name ("howto.html.jpg", a picture's).
QString withReferencesRenamed(const QString &xml, const std::vector<Rename> &renames)
{
    QString out;
    out.reserve(xml.size() + 64);
    qsizetype at = 0;
    while (at < xml.size()) {
        const qsizetype tag = xml.indexOf(u'<', at);
        if (tag < 0) {
            out += QStringView(xml).mid(at);
            break;
        }
        out += QStringView(xml).mid(at, tag - at);
        // Inside the tag: its quoted values, up to its ">".
        qsizetype i = tag;
        while (i < xml.size() && xml[i] != u'>') {
            const QChar c = xml[i];
            if (c != u'"' && c != u'\'') {
                out += c;
                ++i;
                continue;
            }
            const qsizetype close = xml.indexOf(c, i + 1);
            if (close < 0) {
                out += QStringView(xml).mid(i);
                return out;
            }
            out += c;
            out += renamedValue(QStringView(xml).mid(i + 1, close - i - 1), renames);
            out += c;
            i = close + 1;
        }
        if (i < xml.size())
            out += u'>';
        at = i + 1;
    }
    return out;
}

}  // namespace

QString mobiPackage(const QString &packageText, const QString &name)
{
    return withReferencesRenamed(packageText, {{name + QStringLiteral(".html"), name + QStringLiteral("-mobi.html")},
                                               {name + QStringLiteral(".ncx"), name + QStringLiteral("-mobi.ncx")}});
}

QString mobiNavigation(const QString &navigationText, const QString &name)
{
    // The mobi page has no "top" paragraph: such a point leads to the page.
    const QString page = name + QStringLiteral("-mobi.html");
    return withReferencesRenamed(navigationText,
                                 {{name + QStringLiteral(".html#top"), page}, {name + QStringLiteral(".html"), page}});
}

}  // namespace mobiwriter
