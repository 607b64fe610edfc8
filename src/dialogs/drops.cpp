/*
 * Records on each widget, as dynamic properties, which kinds of drag it takes, and checks a drag
 * against them. The Accept functions set a property and turn drops on. accepts reads them back,
 * testing text, then a picture, then the dragged file against the registered kinds through
 * FileTypes1.
 */
#include "dialogs/drops.h"

#include "dialogs/filetypes.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace drops {

namespace {
const char kPictures[] = "vaxoDropPictures";
const char kFiles[] = "vaxoDropFiles";
const char kText[] = "vaxoDropText";
}  // namespace

void AcceptPictureDrop(QWidget *w)
{
    w->setProperty(kPictures, true);
    w->setAcceptDrops(true);
}

void AcceptFileDrop(QWidget *w, const QString &kinds)
{
    // Kinds add on to earlier ones: "image/png;" and then "image/gif;" give
    // "image/png;image/gif;", which takes splits apart again.
    w->setProperty(kFiles, w->property(kFiles).toString() + kinds);
    w->setAcceptDrops(true);
}

void AcceptTextDrop(QWidget *w)
{
    w->setProperty(kText, true);
    w->setAcceptDrops(true);
}

bool accepts(const QWidget *w, const QMimeData *data)
{
    if (!w || !data)
        return false;
    if (w->property(kText).toBool() && data->hasText())
        return true;
    const DragItem item(data);
    if (w->property(kPictures).toBool() && item.PictureAvailable())
        return true;
    const QString kinds = w->property(kFiles).toString();
    // A widget with no file kinds takes no file, and neither does a drag with no local file.
    if (kinds.isEmpty() || !item.FolderItemAvailable())
        return false;
    const FolderItem f = item.folderItem();
    return FileTypes1::instance().takes(kinds, f.nativePath(), f.isFolder());
}

DragItem::DragItem(const QMimeData *data)
{
    if (!data)
        return;
    if (data->hasImage()) {
        const QVariant v = data->imageData();
        // Any other image type leaves the picture null, so PictureAvailable answers false.
        if (v.typeId() == QMetaType::QPixmap)
            m_picture = v.value<QPixmap>();
        else if (v.typeId() == QMetaType::QImage)
            m_picture = QPixmap::fromImage(v.value<QImage>());
    }
    const QList<QUrl> urls = data->urls();
    // Only the first URL counts, and only when it names a local file.
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        m_fileAvailable = true;
        m_file = FolderItem(urls.first().toLocalFile());
    }
}

}  // namespace drops
