#include "export/picturelookup.h"

#include "kits/picturecheck.h"
#include "kits/safefile.h"
#include "qxm/picturerules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace picturelookup {

ebookpictures::Lookup in(const FolderItem &imagesFolder)
{
    if (imagesFolder.isNone())
        return {};
    return [imagesFolder](const QString &name) -> ebookpictures::Found {
        const FolderItem picture = safefile::pictureIn(imagesFolder, name);
        if (picture.isNone())
            return {false, {}, QStringLiteral("its name leads out of the images folder")};
        if (!picture.exists())
            return {false, {}, QStringLiteral("no copy in the images folder")};
        safefile::Read r = safefile::readRegular(picture.nativePath(), safefile::kPictureCap);
        if (!r.ok)
            return {false, {}, r.error};
        // A damaged picture is not packaged: readers refuse the package.
        // (What is no picture at all the e-books tell by its media type.)
        if (const QString why = ebookpictures::mediaType(r.bytes).isEmpty() ? QString()
                                                                            : picturecheck::decodeProblem(r.bytes);
            !why.isEmpty())
            return {false, {}, QStringLiteral("the picture does not decode whole: ") + why};
        return {true, std::move(r.bytes), {}};
    };
}

std::function<QString(const QString &path)> previousRun(const FolderItem &desktop)
{
    if (desktop.isNone())
        return {};
    return [desktop](const QString &path) -> QString {
        // A folder that holds no picture has none to remove: its manifest
        // (a page of megabytes, it may be) is not read.
        const QString file = desktop.child(path).nativePath();
        const QStringList pictures = QFileInfo(file).dir().entryList(picturerules::fileNamePatterns(),
                                                                     QDir::Files | QDir::Hidden);  // any letter case
        if (pictures.isEmpty())
            return {};
        const safefile::Read r = safefile::readRegular(file, safefile::kPictureCap);
        return r.ok ? QString::fromUtf8(r.bytes) : QString();
    };
}

}  // namespace picturelookup
