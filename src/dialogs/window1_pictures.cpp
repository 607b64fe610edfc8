// The picture chooser, the gallery toggle, the picture drop canvas and the
// slideshow. The chooser, the toggle and the canvas stay hidden and
// disabled: only their open events run, while the window is built.

#include "dialogs/drops.h"
#include "dialogs/filetypes.h"
#include "dialogs/mygallery.h"
#include "dialogs/picturescore.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/safefile.h"
#include "window/window1.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QImageReader>
#include <QPainter>

// ----- The picture chooser

void Window1::BevelButton3_Open(BevelButton *c)
{
    drops::AcceptPictureDrop(c);
    lookinside();
}

void Window1::lookinside()
{
    const FolderItem resources = Places::resources().child(QStringLiteral("pictures"));
    const QStringList names = pictures::folderNames(resources);
    BevelButton3->deleteAllRows();
    gresources = resources;
    for (const QString &name : names) {
        if (!pictures::isChooserPicture(name))
            continue;
        setWindowTitle(windowTitle() + u' ' + resources.child(name).urlPath());
        BevelButton3->addRow(name);
    }
}

void Window1::BevelButton3_Action(BevelButton *c)
{
    const QString name = c->rowText(c->menuValue());
    const FolderItem chosen = gresources.child(name);
    if (name.isEmpty() || !chosen.exists())
        return;
    // A file that is no picture gives nothing to draw: nothing happens.
    const QImage picture(chosen.nativePath());
    if (picture.isNull())
        return;

    // The picture stretched to the window's size over a red ground, which
    // shows where the picture is transparent.
    QImage ground(qMax(1, Width()), qMax(1, Height()), QImage::Format_ARGB32_Premultiplied);
    ground.fill(QColor(255, 0, 0));
    {
        QPainter g(&ground);
        g.drawImage(ground.rect(), picture, picture.rect());
    }

    mygallery *gallery = mygallery::instance();
    mygalleryisvisible = true;
    speak(QStringLiteral("my gallery"));
    gallery->galleryhtml()->loadPage(pictures::chooserPage(chosen));
    setBackdrop(QPixmap::fromImage(ground));
}

bool Window1::BevelButton3_DragEnter(BevelButton *c, QDragEnterEvent *item)
{
    if (!drops::accepts(c, item->mimeData()))
        return true;
    speak(QStringLiteral("drag enter"));
    return false;
}

void Window1::BevelButton3_DropObject(BevelButton *c, QDropEvent *item)
{
    const drops::DragItem obj(item->mimeData());
    if (!obj.PictureAvailable())
        return;
    speak(QStringLiteral("picture available 11"));
    c->setIcon(QIcon(obj.Picture()));
}

// ----- The gallery toggle and the slideshow

void Window1::BevelButton2_Action(BevelButton *)
{
    if (mygalleryisvisible) {
        if (mygallery *gallery = mygallery::existing())
            gallery->close();
        mygalleryisvisible = false;
        timerfolderpictures->setMode(0);
        return;
    }
    mygalleryisvisible = true;
    mygallery *gallery = mygallery::instance();
    // However the gallery closes, the slideshow ends with it.
    connect(gallery, &QObject::destroyed, timerfolderpictures, [t = timerfolderpictures] { t->setMode(0); });
    timerfolderpictures->setMode(2);
    timerfolderpictures->setPeriod(100);
}

void Window1::timerfolderpictures_Action(ModeTimer *c)
{
    // The slideshow shows pictures in the open gallery only; it never
    // opens the gallery again.
    mygallery *gallery = mygallery::existing();
    if (!gallery) {
        c->setMode(0);
        return;
    }
    const FolderItem images = gvaf.child(QStringLiteral("images"));
    if (images.exists())
        gimagesfolder = images;
    const QStringList names = pictures::folderNames(images);
    const pictures::SlideshowStep step = pictures::slideshowTick(names, gbackdroppicturenumber);
    if (step.shown >= 0) {
        const FolderItem picture = images.child(names.at(step.shown));
        // A file that cannot be read as a picture is skipped (its header
        // is read, the picture is not decoded); only a regular file is
        // opened, so a FIFO can't hold the window.
        const safefile::Opened file = safefile::openRegular(picture.nativePath(), safefile::kPictureCap);
        QImageReader reader(file.file.get());
        if (file.file && reader.canRead() && mygalleryisvisible) {
            gallery->galleryhtml()->loadPage(pictures::slideshowPage(picture));
            gallery->setWindowTitle(picture.name());
        }
    }
    gallery->setWindowTitle(gallery->windowTitle() + step.count());
    gbackdroppicturenumber = step.next;
    c->setPeriod(1111);
}

// ----- The picture drop canvas

void Window1::Canvas3_Open(Canvas *c)
{
    drops::AcceptPictureDrop(c);
    drops::AcceptFileDrop(c, FileTypes1::All());
}

bool Window1::Canvas3_DragEnter(Canvas *c, QDragEnterEvent *item)
{
    if (!drops::accepts(c, item->mimeData()))
        return true;
    speak(QStringLiteral("drag enter on canvas"));
    return false;
}

bool Window1::Canvas3_DragOver(Canvas *, int, int, QDragMoveEvent *)
{
    return false;
}

void Window1::Canvas3_DragExit(Canvas *) {}

void Window1::Canvas3_DropObject(Canvas *c, QDropEvent *item)
{
    const drops::DragItem obj(item->mimeData());
    speak(QStringLiteral("drop picture 98"));
    if (obj.PictureAvailable()) {
        c->setBackdrop(obj.Picture());
        return;
    }
    speak(QStringLiteral("says not a picture"));
    const FolderItem f = obj.folderItem();
    if (f.isNone())
        return;
    speak(f.name());
    setWindowTitle(f.name());
}
