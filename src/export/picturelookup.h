#pragma once
// Where the e-books find the local copies of the book's web pictures: in
// the images folder and nowhere else; and what an earlier run left in the
// output folders. A name that leads out of the folder
// (with "..", through a link) finds nothing; only a regular file of at
// most safefile::kPictureCap bytes is read, and only a picture that
// decodes whole (kits/picturecheck.h) is found.
//
//     ebookset::Input in{..., .pictures = picturelookup::in(gimagesfolder)};

#include "export/ebookpictures.h"
#include "kits/folderitem.h"

#include <functional>

namespace picturelookup {

// The lookup in imagesFolder; none (no picture is copied) without a folder.
ebookpictures::Lookup in(const FolderItem &imagesFolder);

// Reads what the previous output run left under the Desktop, by a path
// relative to it (its manifests): the text of a regular file of at most
// safefile::kPictureCap bytes, else empty.
//     ebookset::Input in{..., .previous = picturelookup::previousRun(desktop)};
std::function<QString(const QString &path)> previousRun(const FolderItem &desktop);

}  // namespace picturelookup
