#pragma once
// Where the e-books find the local copies of the book's web pictures: in
// the images folder and nowhere else. A name that leads out of the folder
// (with "..", through a link) finds nothing; only a regular file of at
// most safefile::kPictureCap bytes is read.
//
//     ebookset::Input in{..., .pictures = picturelookup::in(gimagesfolder)};

#include "export/ebookbody.h"
#include "kits/folderitem.h"

namespace picturelookup {

// The lookup in imagesFolder; none (no picture is copied) without a folder.
ebookbody::PictureLookup in(const FolderItem &imagesFolder);

}  // namespace picturelookup
