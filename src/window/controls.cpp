// Helpers and event hooks shared by the window's controls; each family of
// controls has its own file (controls_buttons.cpp, controls_text.cpp,
// controls_listbox.cpp, controls_canvas.cpp, controls_panels.cpp).

#include "window/controls.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QKeyEvent>

namespace controls {

// --- shared helpers

void setTextSize(QWidget *w, double size)
{
    QFont f = w->font();
    // A size of zero or less keeps the font's pixel size but still stores the value; 12.4 becomes
    // 12 and 12.5 becomes 13.
    if (size > 0)
        f.setPixelSize(qMax(1, int(size + 0.5)));
    w->setFont(f);
    w->setProperty("TextSize", size);
}

double textSize(const QWidget *w)
{
    // An unset property reads as 0.0, the same as a stored size of 0.
    const QVariant v = w->property("TextSize");
    return v.isValid() ? v.toDouble() : 0.0;
}

namespace {
enum class Face { Button, Base, Window };

Face faceOf(const QWidget *w)
{
    // Buttons are tested first, so a button always takes the Button roles; line edits, scroll
    // areas and EditorStack take Base, and every other widget takes Window.
    if (qobject_cast<const QAbstractButton *>(w))
        return Face::Button;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
        || qobject_cast<const EditorStack *>(w))
        return Face::Base;
    return Face::Window;
}
}  // namespace

void setBackColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    switch (faceOf(w)) {
    case Face::Button:
        p.setColor(QPalette::Button, c);
        break;
    case Face::Base:
        p.setColor(QPalette::Base, c);
        break;
    case Face::Window:
        p.setColor(QPalette::Window, c);
        // Without auto-fill a plain widget does not paint its Window role, so the colour would not
        // show.
        w->setAutoFillBackground(true);
        break;
    }
    w->setPalette(p);
}

QColor backColor(const QWidget *w)
{
    switch (faceOf(w)) {
    case Face::Button:
        return w->palette().color(QPalette::Button);
    case Face::Base:
        return w->palette().color(QPalette::Base);
    case Face::Window:
        break;
    }
    return w->palette().color(QPalette::Window);
}

void setTextColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    switch (faceOf(w)) {
    case Face::Button:
        p.setColor(QPalette::ButtonText, c);
        break;
    case Face::Base:
        p.setColor(QPalette::Text, c);
        break;
    case Face::Window:
        p.setColor(QPalette::WindowText, c);
        break;
    }
    w->setPalette(p);
}

QColor textColor(const QWidget *w)
{
    switch (faceOf(w)) {
    case Face::Button:
        return w->palette().color(QPalette::ButtonText);
    case Face::Base:
        return w->palette().color(QPalette::Text);
    case Face::Window:
        break;
    }
    return w->palette().color(QPalette::WindowText);
}

QString keyText(const QKeyEvent *e)
{
    // Navigation and editing keys map to fixed control characters (Return 13, Escape 27, arrows 28
    // to 31); any other key gives the event's own text, which may be empty.
    int code = -1;
    switch (e->key()) {
    case Qt::Key_Home: code = 1; break;
    case Qt::Key_Enter: code = 3; break;
    case Qt::Key_End: code = 4; break;
    case Qt::Key_Backspace: code = 8; break;
    case Qt::Key_Tab: code = 9; break;
    case Qt::Key_PageUp: code = 11; break;
    case Qt::Key_PageDown: code = 12; break;
    case Qt::Key_Return: code = 13; break;
    case Qt::Key_Escape: code = 27; break;
    case Qt::Key_Left: code = 28; break;
    case Qt::Key_Right: code = 29; break;
    case Qt::Key_Up: code = 30; break;
    case Qt::Key_Down: code = 31; break;
    case Qt::Key_Delete: code = 127; break;
    default: break;
    }
    if (code >= 0)
        return QString(QChar(code));
    return e->text();
}

QList<int> columnPixelWidths(const QString &widthList, int columns, int total)
{
    QList<int> widths(qMax(0, columns), 0);
    const QStringList parts = widthList.split(u',');
    QList<int> stars;
    qint64 fixed = 0;
    // Each entry is a percentage of total, a pixel count or a star; an empty, "*" or unparsable
    // entry, and any column past the list, shares what is left.
    for (int i = 0; i < columns; ++i) {
        const QString p = i < parts.size() ? parts[i].trimmed() : QString();
        bool ok = false;
        if (p.endsWith(u'%')) {
            const double pct = p.chopped(1).trimmed().toDouble(&ok);
            if (ok) {
                widths[i] = qMax(0, int(total * pct / 100.0));
                fixed += widths[i];
                continue;
            }
        } else if (!p.isEmpty() && p != u"*") {
            const int px = p.toInt(&ok);
            if (ok) {
                widths[i] = qMax(0, px);
                fixed += widths[i];
                continue;
            }
        }
        stars.append(i);
    }
    if (!stars.isEmpty()) {
        // Fixed widths may exceed total, leaving the stars 0. "100,*,*" over 400 gives 100, 150,
        // 150; the division drops remainders, so "*,*,*" over 100 gives 33 each.
        const qint64 rest = qMax<qint64>(0, total - fixed);
        for (int i : stars)
            widths[i] = int(rest / stars.size());
    }
    return widths;
}

// --- hooks shared by several controls

void HoverHooks::hover(const QEvent *e) const
{
    if (e->type() == QEvent::Enter && onMouseEnter)
        onMouseEnter();
    else if (e->type() == QEvent::Leave && onMouseExit)
        onMouseExit();
}

void acceptAsCopy(QDropEvent *e)
{
    // Only a copy is ever offered back; a drag that cannot copy is refused.
    if (e->possibleActions() & Qt::CopyAction) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

bool DragHooks::refusesEnter(QDragEnterEvent *e) const
{
    // True means refused; with no enter hook a drag is never refused here.
    return onDragEnter && onDragEnter(e);
}

bool DragHooks::refusesMove(QDragMoveEvent *e) const
{
    const QPoint p = e->position().toPoint();
    return onDragOver && onDragOver(p.x(), p.y(), e);
}

void DragHooks::dragLeave() const
{
    if (onDragExit)
        onDragExit();
}

void DragHooks::drop(QDropEvent *e) const
{
    if (onDropObject)
        onDropObject(e);
    // The drop hook runs first, then the drop is taken as a copy whether or not a hook is set.
    acceptAsCopy(e);
}

bool MouseHooks::claimPress(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    // A press is claimed only when the down hook returns true, and only a claimed press lets the
    // next release reach onMouseUp.
    m_claimed = onMouseDown && onMouseDown(p.x(), p.y());
    if (m_claimed)
        e->accept();
    return m_claimed;
}

bool MouseHooks::claimRelease(QMouseEvent *e)
{
    if (!m_claimed)
        return false;
    // The claim is cleared before the up hook runs, so each claimed press delivers one release at
    // most.
    m_claimed = false;
    const QPoint p = e->position().toPoint();
    if (onMouseUp)
        onMouseUp(p.x(), p.y());
    e->accept();
    return true;
}

}  // namespace controls
