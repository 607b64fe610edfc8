#include "export/picturelookup.h"

#include "kits/safefile.h"

namespace picturelookup {

ebookbody::PictureLookup in(const FolderItem &imagesFolder)
{
    if (imagesFolder.isNone())
        return {};
    return [imagesFolder](const QString &name) -> ebookbody::Found {
        const FolderItem picture = safefile::pictureIn(imagesFolder, name);
        if (picture.isNone())
            return {false, {}, QStringLiteral("its name leads out of the images folder")};
        if (!picture.exists())
            return {false, {}, QStringLiteral("no copy in the images folder")};
        safefile::Read r = safefile::readRegular(picture.nativePath(), safefile::kPictureCap);
        if (!r.ok)
            return {false, {}, r.error};
        return {true, std::move(r.bytes), {}};
    };
}

}  // namespace picturelookup
