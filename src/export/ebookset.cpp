#include "export/ebookset.h"

#include "export/epubwriter.h"
#include "export/html5writer.h"
#include "export/mobiwriter.h"
#include "export/xhtmlwriter.h"

namespace ebookset {

std::vector<Entry> entries(const Input &in)
{
    const QString &name = in.name;
    const QString &eol = in.eol;
    const QString epub = name + QStringLiteral("-epub/");
    const QString mobi = name + QStringLiteral("-mobi/");
    const QString html5 = name + QStringLiteral("-html5");
    auto folder = [](const QString &path) { return Entry{true, path, {}, {}, {}}; };
    auto file = [&](const QString &path, const QString &text) { return Entry{false, path, text + eol, {}, {}}; };

    // One body serves both pages; the package and navigation texts serve
    // the EPUB and the mobi set.
    const ebookbody::Body body = ebookbody::make(in.rows, in.imagesUrl, in.pictures);
    const QString package = epubwriter::packageText(in.rows, body, name, eol);
    const QString navigation = epubwriter::navigationText(
        in.chapterRows, ebookbody::sectionTargets(body, in.rows, in.chapterRows, eol), name, eol);
    auto pictures = [&](std::vector<Entry> &e, const QString &into) {
        for (const ebookbody::Picture &p : body.pictures)
            e.push_back(Entry{false, into + p.name, {}, p.bytes, {}});
    };

    std::vector<Entry> e;
    e.reserve(15 + 2 * body.pictures.size() + body.notCopied.size());
    e.push_back(folder(name + QStringLiteral("-mobi")));
    e.push_back(folder(name + QStringLiteral("-epub")));
    e.push_back(folder(epub + QStringLiteral("META-INF")));
    e.push_back(file(epub + QStringLiteral("META-INF/container.xml"), epubwriter::containerLine(name)));
    e.push_back(Entry{false, epub + QStringLiteral("mimetype"), epubwriter::mimetype(), {}, {}});
    e.push_back(file(epub + name + QStringLiteral(".opf"), package));
    e.push_back(file(epub + name + QStringLiteral(".ncx"), navigation));
    e.push_back(file(epub + name + QStringLiteral(".html"), xhtmlwriter::contentPage(body, in.booktitle, eol)));
    pictures(e, epub);
    for (const ebookbody::NotCopied &p : body.notCopied)
        e.push_back(Entry{false, epub + p.name, {}, {}, p.why});
    e.push_back(file(name + QStringLiteral("5.html"), html5writer::desktopPage(in.ghall, in.imagesUrl)));
    e.push_back(folder(html5));
    e.push_back(file(html5 + u'/' + name + QStringLiteral(".html"),
                     html5writer::html5Page(in.ghall, name, in.imagesUrl, eol)));
    e.push_back(file(mobi + name + QStringLiteral("-mobi.html"), mobiwriter::mobiPage(body, eol)));
    pictures(e, mobi);
    e.push_back(file(mobi + name + QStringLiteral("-mobi.opf"), mobiwriter::mobiPackage(package, name)));
    e.push_back(file(mobi + name + QStringLiteral("-mobi.ncx"), mobiwriter::mobiNavigation(navigation, name)));
    return e;
}

}  // namespace ebookset
