// Pictures and web addresses of qxm blocks: the image columns, web
// pictures, links and the images-folder fallback.

#include "qxm/qxmsteps.h"
#include "qxm/qxmtext.h"
#include "kits/safefile.h"

#include <QImageReader>
#include <QUrl>

namespace qxm {

namespace {

const QString jpg = QStringLiteral(".jpg");
const QString png = QStringLiteral(".png");
const QString gif = QStringLiteral(".gif");

// Drops everything up to and including the first "/", at most times times.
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

}  // namespace

QString imagesFolderUrl(const FolderItem &imagesFolder)
{
    if (imagesFolder.isNone())
        return {};
    return QUrl::fromLocalFile(imagesFolder.nativePath() + u'/').toString(QUrl::FullyEncoded);
}

QString pictureUrl(const FolderItem &imagesFolder, const QString &name)
{
    if (imagesFolder.isNone())
        return {};
    return QUrl::fromLocalFile(imagesFolder.nativePath() + u'/' + name).toString(QUrl::FullyEncoded);
}

bool namesPicture(const QString &s)
{
    return text::has(s, jpg) || text::has(s, png) || text::has(s, gif);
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

QString webPass(const QString &workingText, const QString &eol, WebContext &web,
                QStringList &notices)
{
    const QString http = QStringLiteral("http");
    if (!text::has(workingText, http))
        return workingText;

    if (text::has(workingText, jpg)) {
        // The address runs from the first "http" to the first ".jpg" after it.
        QString from = textops::trim(workingText);
        from = from.mid(text::find(from, http));
        const qsizetype dot = text::find(from, jpg);
        const QString address = (dot >= 0 ? from.left(dot + 1) : QString()) + QStringLiteral("jpg");
        const QString name = afterSlashes(address, 8);
        QString alt = name;
        for (const QString &ext : {jpg, QStringLiteral(".jpeg"), gif, png})
            alt = textops::replaceFirst(alt, ext, QString());

        imagesFolderFallback(web);
        QString source;
        if (web.imagesFolder.isFolder()) {
            source = pictureUrl(web.imagesFolder, name);
        } else {
            notices.append(QStringLiteral("non"));
            source = address;
        }
        QString out = workingText;
        out.append(QLatin1String(" <img style=\"width:100%;max-width:100%;padding:0;margin:0;"
                                 "margin-left:auto;margin-right:0;margin-bottom:-1em;\"  src=\""))
            .append(attributeText(source))
            .append(QLatin1String("\" alt=\""))
            .append(attributeText(alt))
            .append(QLatin1String("\" /> "))
            .append(eol)
            .append(u' ');
        return out;
    }

    // The first address becomes a link that runs to the end of its line.
    const qsizetype start = text::find(workingText, http);
    qsizetype end = workingText.indexOf(eol, start);
    if (end < 0)
        end = workingText.size();
    const QString link = textops::trim(workingText.mid(start, end - start));
    return textops::replaceFirst(workingText, link,
                                 QStringLiteral("<a href=\"") + attributeText(link)
                                     + QStringLiteral("\">") + link + QStringLiteral("</a>"));
}

}  // namespace qxm
