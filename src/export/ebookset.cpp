/*
 * Turns the converted book into the ordered list of folders and files the run writes, and lists
 * which of the previous run's pictures must go. One shared set of pictures is first filled by the
 * body and then by the HTML5 page, so a picture both show is looked up once and gets one file
 * name. The previous run's manifests are read before any copy entry is built, so each copy can
 * tell whether that run already wrote its path.
 */
#include "export/ebookset.h"

#include "export/epubwriter.h"
#include "export/html5writer.h"
#include "export/mobiwriter.h"
#include "export/xhtmlwriter.h"
#include "kits/escape.h"
#include "qxm/picturerules.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

namespace ebookset {

QStringList manifestPictures(const QString &manifest)
{
    // Names in the order first seen, with no duplicates.
    QStringList names;
    auto add = [&](const QString &reference) {
        // Web addresses and references with a fragment or query are not local picture files, so
        // they are never removed.
        if (escape::hasUriScheme(reference) || reference.contains(u'#') || reference.contains(u'?'))
            return;
        // Manifests write file names percent-encoded. For example, "my%20cat.jpg" becomes "my
        // cat.jpg" and then only counts if picturerules takes it for a picture file name.
        const QString name = QUrl::fromPercentEncoding(reference.toUtf8());
        if (picturerules::pictureFileName(name) && !names.contains(name))
            names.append(name);
    };
    // Only a text that starts with the XML declaration is read as a package; any other text is
    // searched as HTML5.
    if (manifest.startsWith(QLatin1String("<?xml"))) {
        // A package: its picture items. What follows an error is not read.
        QXmlStreamReader r(manifest);
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"item"
                && r.attributes().value(QLatin1String("media-type")).startsWith(QLatin1String("image/")))
                add(r.attributes().value(QLatin1String("href")).toString());
        }
        return names;
    }
    // An HTML5 page: its image elements' sources.
    if (!manifest.contains(QLatin1String("<img")))
        return names;
    // Only a double-quoted src attribute with white space before it is read from each image tag;
    // single-quoted or unquoted sources are not found.
    static const QRegularExpression img(QStringLiteral("<img\\s[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression src(QStringLiteral("\\ssrc=\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    for (auto it = img.globalMatch(manifest); it.hasNext();) {
        const QRegularExpressionMatch s = src.match(it.next().captured());
        if (s.hasMatch())
            add(escape::decodedReferences(s.captured(1)));
    }
    return names;
}

std::vector<Entry> entries(const Input &in)
{
    const QString &name = in.name;
    const QString &eol = in.eol;
    // The EPUB and mobi prefixes end in "/" and the HTML5 one does not, because "<name>-html5" is
    // also the folder entry's own path.
    const QString epub = name + QStringLiteral("-epub/");
    const QString mobi = name + QStringLiteral("-mobi/");
    const QString html5 = name + QStringLiteral("-html5");
    auto folder = [](const QString &path) { return Entry{true, path, {}, {}, {}}; };
    auto file = [&](const QString &path, const QString &text) { return Entry{false, path, text + eol, {}, {}}; };

    // One body serves both pages; the package and navigation texts serve
    // the EPUB and the mobi set; one set of pictures serves every folder.
    ebookpictures::Pictures pictures(in.pictures);
    // The body must be made before the HTML5 page, since both draw on the same pictures and the
    // page then reuses the file names the body gave.
    const ebookbody::Body body = ebookbody::make(in.rows, in.imagesUrl, pictures);
    const QString package = epubwriter::packageText(in.rows, body, name, eol);
    const QString navigation = epubwriter::navigationText(
        in.chapterRows, ebookbody::sectionTargets(body, in.rows, in.chapterRows, eol), name, eol);
    const html5writer::Finished page5 =
        html5writer::finished(html5writer::html5Page(in.ghall, name, in.imagesUrl, eol), in.rows, pictures);

    // What the previous run's manifests name (by path), and of that what
    // this run does not write.
    std::vector<Entry> stale;
    QSet<QString> earlier;
    // Called once per folder, and before any copy entry is made, because copies reads the earlier
    // set that this fills.
    auto previous = [&](const QString &into, const QString &manifest,
                        const std::vector<ebookpictures::Picture> &written) {
        // With no lookup of the previous run, nothing is marked stale and no copy counts as the
        // previous run's.
        if (!in.previous)
            return;
        QSet<QString> now;
        for (const ebookpictures::Picture &p : written)
            now.insert(p.file);
        for (const QString &old : manifestPictures(in.previous(into + manifest))) {
            earlier.insert(into + old);
            if (!now.contains(old))
                stale.push_back(Entry{false, into + old, {}, {}, {}, true});
        }
    };
    // The EPUB and mobi folders get the same body pictures, so both are compared against that one
    // list.
    previous(epub, name + QStringLiteral(".opf"), body.pictures);
    previous(html5 + u'/', name + QStringLiteral(".html"), page5.pictures);
    previous(mobi, name + QStringLiteral("-mobi.opf"), body.pictures);

    auto copies = [&](std::vector<Entry> &e, const QString &into, const std::vector<ebookpictures::Picture> &all) {
        for (const ebookpictures::Picture &p : all)
            e.push_back(Entry{false, into + p.file, {}, p.bytes, {}, false, earlier.contains(into + p.file)});
    };

    std::vector<Entry> e;
    // Only a capacity hint: the fixed entries plus the body's pictures in two folders; the vector
    // still grows for the HTML5 copies.
    e.reserve(16 + 3 * body.pictures.size() + body.notCopied.size() + stale.size());
    e.push_back(folder(name + QStringLiteral("-mobi")));
    e.push_back(folder(name + QStringLiteral("-epub")));
    e.push_back(folder(epub + QStringLiteral("META-INF")));
    e.push_back(file(epub + QStringLiteral("META-INF/container.xml"), epubwriter::containerLine(name)));
    // Built directly rather than through file, so mimetype gets no line end.
    e.push_back(Entry{false, epub + QStringLiteral("mimetype"), epubwriter::mimetype(), {}, {}});
    e.push_back(file(epub + name + QStringLiteral(".opf"), package));
    e.push_back(file(epub + name + QStringLiteral(".ncx"), navigation));
    e.push_back(file(epub + name + QStringLiteral(".html"), xhtmlwriter::contentPage(body, in.booktitle, eol)));
    copies(e, epub, body.pictures);
    // Pictures that could not be copied are reported only once, under the EPUB folder, each with
    // its reason.
    for (const ebookpictures::NotCopied &p : body.notCopied)
        e.push_back(Entry{false, epub + p.name, {}, {}, p.why});
    e.push_back(file(name + QStringLiteral("5.html"), html5writer::desktopPage(in.ghall, in.imagesUrl)));
    e.push_back(folder(html5));
    e.push_back(file(html5 + u'/' + name + QStringLiteral(".html"), page5.page));
    copies(e, html5 + u'/', page5.pictures);
    e.push_back(file(mobi + name + QStringLiteral("-mobi.html"), mobiwriter::mobiPage(body, eol)));
    copies(e, mobi, body.pictures);
    e.push_back(file(mobi + name + QStringLiteral("-mobi.opf"), mobiwriter::mobiPackage(package, name)));
    e.push_back(file(mobi + name + QStringLiteral("-mobi.ncx"), mobiwriter::mobiNavigation(navigation, name)));
    // Removals come last, after every file of this run is written.
    for (Entry &s : stale)
        e.push_back(std::move(s));
    return e;
}

}  // namespace ebookset
