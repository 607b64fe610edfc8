#pragma once
// The picture chooser's and the slideshow's view of a folder, without
// widgets: which entries count as pictures, one slideshow step over a
// folder's names and the counter, and the two gallery pages.
//
//     const QStringList names = pictures::folderNames(imagesFolder);
//     const pictures::SlideshowStep s = pictures::slideshowTick(names, counter);
//     // show names[s.shown] when s.shown >= 0, title += s.count(), counter = s.next

#include "kits/folderitem.h"

#include <QString>
#include <QStringList>

namespace pictures {

// The names of a folder's entries, files and folders alike, sorted by name
// with letter case ignored; empty when the folder does not exist.
QStringList folderNames(const FolderItem &folder);

// A picture is known by its name alone: the text may stand anywhere in
// it, letter case ignored. The chooser takes ".jpg" and ".png", the
// slideshow ".jpg", ".gif" and ".png".
bool isChooserPicture(const QString &name);
bool isSlideshowPicture(const QString &name);

// One slideshow tick over a folder's names.
struct SlideshowStep {
    int shown = -1;   // index into the names of the picture to show; -1 none
    int total = 0;    // the pictures among the names
    int counter = 0;  // the counter as the scan used it
    int next = 1;     // the counter after the tick
    // " (" counter "/" total ")", appended to the gallery's title.
    QString count() const;
};
// `counter` is the 1-based number of the picture to show. A counter above
// the number of entries of a folder that has any (entries removed while
// the slideshow ran) shows nothing and counts as 0. The counter advances when its picture is found
// and starts again at 1 after the last picture or from 0.
SlideshowStep slideshowTick(const QStringList &names, int counter);

// The gallery's page for a picture chosen in the chooser, and the
// slideshow's page for a picture of the images folder: one opening body
// tag each, with the picture's URL as the background.
QString chooserPage(const FolderItem &picture);
QString slideshowPage(const FolderItem &picture);

}  // namespace pictures
