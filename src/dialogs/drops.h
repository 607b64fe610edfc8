#pragma once
// Drop registration and drag items for the window and its controls.
//
// A window or control takes only the drags it registered for: pictures,
// files of named kinds (FileTypes1), or text; registrations add up. A drop
// handler reads the drag through a DragItem, which looks at the drag's
// first item only.
//
//     drops::AcceptPictureDrop(w);
//     drops::AcceptFileDrop(w, FileTypes1::All());
//     if (!drops::accepts(w, event->mimeData())) event->ignore();

#include "kits/folderitem.h"

#include <QPixmap>

class QMimeData;
class QWidget;

namespace drops {

void AcceptPictureDrop(QWidget *w);
// kinds: FileType names joined by ";" (FileTypes1::All()).
void AcceptFileDrop(QWidget *w, const QString &kinds);
void AcceptTextDrop(QWidget *w);

// Whether the drag's data is of a kind that w registered for.
bool accepts(const QWidget *w, const QMimeData *data);

// What a drop handler reads of a drag.
class DragItem {
public:
    explicit DragItem(const QMimeData *data);
    // Whether the drag carries a picture, and the picture.
    bool PictureAvailable() const { return !m_picture.isNull(); }
    QPixmap Picture() const { return m_picture; }
    // Whether the drag carries a file (a local file or folder URL), and
    // the first one; none when its URL names no path.
    bool FolderItemAvailable() const { return m_fileAvailable; }
    FolderItem folderItem() const { return m_file; }

private:
    QPixmap m_picture;
    bool m_fileAvailable = false;
    FolderItem m_file;
};

}  // namespace drops
