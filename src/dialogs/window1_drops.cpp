// Drops on the main window and its drop strip: a dropped picture becomes
// the window's backdrop, a dropped file names itself in the status line.
// Nothing dropped is opened, read or stored, and every drag is taken as a
// copy, so its source keeps what it offered.

#include "dialogs/drops.h"
#include "kits/notifier.h"
#include "window/window1.h"

#include <QDragEnterEvent>
#include <QPainter>

namespace {
// Draws the window's backdrop over the content area's background colour.
class BackdropPainter : public QObject {
public:
    BackdropPainter(Window1 *w)
        : QObject(w)
        , m_window(w)
    {
        w->content()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_window->content() && e->type() == QEvent::Paint && !m_window->Backdrop().isNull()) {
            QPainter g(m_window->content());
            g.drawPixmap(0, 0, m_window->Backdrop());
        }
        return false;
    }

private:
    Window1 *m_window;
};
}  // namespace

void Window1::setBackdrop(const QPixmap &picture)
{
    m_backdrop = picture;
    if (!m_backdropPainter)
        m_backdropPainter = new BackdropPainter(this);
    content()->update();
}

void Window1::dragEnterEvent(QDragEnterEvent *e)
{
    if (!drops::accepts(this, e->mimeData()) || Event_DragEnter(e, e->proposedAction()))
        e->ignore();
    else
        controls::acceptAsCopy(e);
}

void Window1::dragMoveEvent(QDragMoveEvent *e)
{
    if (drops::accepts(this, e->mimeData()))
        controls::acceptAsCopy(e);
    else
        e->ignore();
}

void Window1::dropEvent(QDropEvent *e)
{
    if (!drops::accepts(this, e->mimeData())) {
        e->ignore();
        return;
    }
    controls::acceptAsCopy(e);
    Event_DropObject(e, e->proposedAction());
}

bool Window1::Event_DragEnter(QDragEnterEvent *, int)
{
    speak(QStringLiteral("object entering"));
    beep();
    return false;
}

void Window1::Event_DropObject(QDropEvent *item, int)
{
    const drops::DragItem obj(item->mimeData());
    // 1-2: the picture becomes the backdrop.
    speak(QStringLiteral("catching it...22"));
    if (obj.PictureAvailable()) {
        speak(QStringLiteral("picture available 11"));
        setBackdrop(obj.Picture());
    }
    if (!obj.FolderItemAvailable())
        return;

    // 3.1-3.2: a file that also carries a picture sets it again.
    if (obj.PictureAvailable()) {
        speak(QStringLiteral("picture available 44"));
        setBackdrop(obj.Picture());
    }
    speak(QStringLiteral("catching it...33"));

    // 3.3-3.5: the file's path in the status line.
    const FolderItem f = obj.folderItem();
    if (f.isNone()) {
        speak(QStringLiteral("vaxo is nil"));
        return;
    }
    const QString path = f.nativePath();
    if (!f.exists())
        speak(QStringLiteral("vaxo not exist"));
    else
        setWindowTitle(path);

    // 3.6-3.7: the path looked up again, taken as it stands (blanks and
    // all), gives the name.
    const FolderItem again(path);
    if (again.isNone()) {
        speak(QStringLiteral("ff22 is nil"));
        return;
    }
    if (!again.exists())
        speak(QStringLiteral("ff22 not exist"));
    else
        setWindowTitle(again.name() + QStringLiteral(" -- ") + path);

    // 3.8
    if (obj.PictureAvailable()) {
        speak(QStringLiteral("picture available 22"));
        setBackdrop(obj.Picture());
    }
}

// ----- The drop strip: takes dragged text and lets it pass without effect.

void Window1::Rectangle1_Open(Rectangle *c)
{
    c->setFillColor(controls::backColor(content()));
    drops::AcceptTextDrop(c);
}

bool Window1::Rectangle1_DragEnter(Rectangle *c, QDragEnterEvent *item)
{
    // Text only: any other drag is refused here and goes on to the window.
    return !drops::accepts(c, item->mimeData());
}

bool Window1::Rectangle1_DragOver(Rectangle *, int, int, QDragMoveEvent *)
{
    return false;
}

void Window1::Rectangle1_DragExit(Rectangle *) {}

void Window1::Rectangle1_MouseEnter(Rectangle *) {}
