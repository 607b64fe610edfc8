// Pictures and web addresses of qxm blocks: the image columns, web
// pictures, links and the images-folder fallback.

#include "qxm/picturerules.h"
#include "qxm/qxmsteps.h"
#include "qxm/qxmtext.h"
#include "kits/escape.h"
#include "kits/safefile.h"

#include <QImageReader>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace qxm {

using picturerules::afterSlashes;
using picturerules::namesPicture;

// A URL as it stands in an attribute value: "&" written "&amp;".
QString inAttribute(QString url)
{
    return url.contains(u'&') ? url.replace(u'&', QStringLiteral("&amp;")) : url;
}

QString imagesFolderUrl(const FolderItem &imagesFolder)
{
    if (imagesFolder.isNone())
        return {};
    return inAttribute(QUrl::fromLocalFile(imagesFolder.nativePath() + u'/').toString(QUrl::FullyEncoded));
}

QString pictureUrl(const FolderItem &imagesFolder, const QString &name)
{
    if (imagesFolder.isNone())
        return {};
    return inAttribute(QUrl::fromLocalFile(imagesFolder.nativePath() + u'/' + name).toString(QUrl::FullyEncoded));
}

QString idLink(const QString &id)
{
    // The document reads the fragment percent-decoded.
    return inAttribute(escape::uriEncoded(u'#' + QString(id).replace(u'%', QStringLiteral("%25"))));
}

QString addressAttribute(const QString &address)
{
    // '"' is percent-encoded with the rest.
    return inAttribute(escape::uriEncoded(escape::decodedReferences(address)));
}

ImageColumns imageColumns(const QString &blockText, const QString &workingText,
                          const QString &eol, const FolderItem &workingFolder,
                          QStringList &notices)
{
    ImageColumns c;
    if (!namesPicture(workingText))
        return c;
    QString line;
    for (const QString &l : textops::split(blockText, eol))
        if (namesPicture(l))
            line = l;
    c.name = textops::trim(afterSlashes(line, 6));
    c.url = textops::trim(line);

    const FolderItem images = workingFolder.child(QStringLiteral("images"));
    if (images.isNone() || c.name.isEmpty()) {
        notices.append(QStringLiteral("image file nil"));
        return c;
    }
    // A name that leaves the images folder is a missing picture.
    const FolderItem picture = safefile::pictureIn(images, c.name);
    if (picture.isNone() || !picture.exists()) {
        notices.append(QStringLiteral("image file not exists"));
        return c;
    }
    // Only a regular file is read (a FIFO would hold the conversion). The
    // header alone gives the size; the picture is not decoded. The
    // content, not the name's extension, tells the format.
    const safefile::Opened file = safefile::openRegular(picture.nativePath(), safefile::kPictureCap);
    if (!file.file)
        return c;
    QImageReader reader(file.file.get());
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        c.width = QString::number(size.width());
        c.height = QString::number(size.height());
    }
    return c;
}

void imagesFolderFallback(WebContext &web)
{
    if (web.imagesFolder.isFolder())
        return;
    if (!web.desktop.isFolder())
        return;
    const FolderItem images =
        web.desktop.child(QStringLiteral("vaxo-folder")).child(QStringLiteral("images"));
    if (images.isFolder()) {
        web.imagesFolder = images;
        web.imagesFolderChanged = true;
    }
}

namespace {

bool space(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Where the text of a link that starts at `start` ends: its line's end
// or, in a table, its cell's (a "|" or three blanks).
qsizetype linkTextEnd(const QString &t, qsizetype start, const QString &eol, bool table)
{
    qsizetype end = t.indexOf(eol, start);
    if (end < 0)
        end = t.size();
    if (table) {
        for (const QString &border : {QStringLiteral("|"), QStringLiteral("   ")}) {
            const qsizetype at = t.indexOf(border, start);
            if (at >= 0 && at < end)
                end = at;
        }
    }
    return end;
}

// The marks that close at the end of a stretch belong around it; a close
// with none of its mark open shows as its character, which is the
// stretch's own (`closes`: markCloses of the text, found when first
// asked for).
qsizetype withoutClosingMarks(const QString &t, qsizetype start, qsizetype end,
                              std::optional<std::vector<qsizetype>> &closes)
{
    while (end > start && closesMark(t[end - 1])) {
        if (!closes)
            closes = markCloses(t);
        if (!std::binary_search(closes->cbegin(), closes->cend(), end - 1))
            break;
        --end;
    }
    return end;
}

}  // namespace

QString webPass(const QString &workingText, const QString &eol, WebContext &web,
                QStringList &notices, bool table)
{
    const QString http = QStringLiteral("http");
    if (!text::has(workingText, http))
        return workingText;

    if (text::has(workingText, QStringLiteral(".jpg"))) {
        // The address runs from the first "http" to the first ".jpg" after
        // it, as the author wrote it ("jpg" alone when there is none). Its
        // user info names no picture and shows nowhere: a password stays
        // out of the page, in the text as in the picture's source.
        QString typed = picturerules::webPictureAddress(markedPlain(workingText));
        const bool noAddress = typed.isEmpty();
        if (noAddress)
            typed = QStringLiteral("jpg");
        const QString address = picturerules::withoutUserInfo(typed);
        const QString shown = address == typed ? workingText : picturerules::withoutPictureUserInfo(workingText);
        const QString name = picturerules::nameOfAddress(address);
        const QString alt = picturerules::withoutExtensions(name);

        imagesFolderFallback(web);
        QString source;
        if (web.imagesFolder.isFolder()) {
            source = pictureUrl(web.imagesFolder, name);
        } else {
            notices.append(QStringLiteral("non"));
            // The address is the source when a link may lead to it, as the
            // page reads it (its references read): one with user info in
            // any reading, or that opens another host than it shows, is no
            // source, and the page shows it without its user info, as text.
            // ("jpg" alone, where there is no address, opens no host.)
            const QString target = noAddress         ? typed
                                   : address == typed ? picturerules::linkTarget(escape::decodedReferences(address))
                                                      : QString();
            if (target.isEmpty())
                return shown;
            source = inAttribute(target);
        }
        QString out = shown;
        out.append(QLatin1String(" <img style=\"width:100%;max-width:100%;padding:0;margin:0;"
                                 "margin-left:auto;margin-right:0;margin-bottom:-1em;\"  src=\""))
            .append(source)
            .append(QLatin1String("\" alt=\""))
            .append(escape::htmlAttribute(alt))
            .append(QLatin1String("\" /> "))
            .append(eol)
            .append(u' ');
        return out;
    }

    // The first address becomes a link: the first "http" that starts an
    // address a link may lead to (picturerules::linkTarget); any other
    // stays text. Its text runs to the end of its line (of its cell in a
    // table), but ends before the next "http" after its address, so that
    // it shows no other host than the one it leads to; its target is the
    // address alone, up to the first blank (or the ">" of "<address>"),
    // as linkTarget trims it. Marks that close where either ends stay
    // around the link.
    qsizetype start = -1, end = -1;
    QString target;
    std::optional<std::vector<qsizetype>> closes;
    for (qsizetype at = text::find(workingText, http); at >= 0 && target.isEmpty();
         at = text::find(workingText, http, at + 1)) {
        start = at;
        end = linkTextEnd(workingText, start, eol, table);
        qsizetype addressEnd = start;
        while (addressEnd < end && !space(workingText[addressEnd]))
            ++addressEnd;
        // The "<address>" form: the address is what the angle brackets
        // hold (the text writes "<" as "&lt;").
        if (QStringView(workingText).left(start).endsWith(QLatin1String("&lt;"))) {
            const qsizetype angle = workingText.indexOf(u'>', start);
            if (angle >= 0 && angle < addressEnd)
                addressEnd = angle;
        }
        if (const qsizetype next = text::find(workingText, http, addressEnd); next >= 0 && next < end)
            end = next;
        while (end > start && space(workingText[end - 1]))
            --end;
        end = withoutClosingMarks(workingText, start, end, closes);
        addressEnd = withoutClosingMarks(workingText, start, std::min(addressEnd, end), closes);
        target = picturerules::linkTarget(
            escape::decodedReferences(markedPlain(QStringView(workingText).mid(start, addressEnd - start))));
    }
    if (target.isEmpty())
        return workingText;

    QString out;
    out.reserve(workingText.size() + target.size() + 32);
    out.append(QStringView(workingText).left(start))
        .append(QLatin1String("<a href=\""))
        .append(inAttribute(target))
        .append(QLatin1String("\">"))
        .append(QStringView(workingText).mid(start, end - start))
        .append(QLatin1String("</a>"))
        .append(QStringView(workingText).mid(end));
    return out;
}

}  // namespace qxm
