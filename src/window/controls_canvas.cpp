// Canvases and rectangles.

#include "window/controls.h"

#include <QPainter>

namespace controls {

// --- Canvas

Canvas::Canvas(QWidget *parent, int index)
    : DropTarget<QWidget>(parent), m_index(index)
{
}

void Canvas::setBackdrop(const QPixmap &p)
{
    m_backdrop = p;
    // Repaints so the new backdrop shows at once.
    update();
}

void Canvas::paintEvent(QPaintEvent *e)
{
    QPainter g(this);
    // The backdrop is drawn unscaled at the top left before the Paint hook, so the hook draws over
    // it; a null pixmap is skipped.
    if (!m_backdrop.isNull())
        g.drawPixmap(0, 0, m_backdrop);
    if (onPaint)
        onPaint(g, e->rect());
}

void Canvas::mousePressEvent(QMouseEvent *e)
{
    // An unclaimed press is ignored, so it propagates to the parent widget.
    if (!claimPress(e))
        e->ignore();
}

void Canvas::mouseMoveEvent(QMouseEvent *e)
{
    // Moves reach MouseDrag only while a claimed press still holds a button; hover moves and
    // unclaimed drags are ignored.
    if (!pressClaimed() || e->buttons() == Qt::NoButton) {
        e->ignore();
        return;
    }
    const QPoint p = e->position().toPoint();
    if (onMouseDrag)
        onMouseDrag(p.x(), p.y());
    e->accept();
}

void Canvas::mouseReleaseEvent(QMouseEvent *e)
{
    if (!claimRelease(e))
        e->ignore();
}

// --- Rectangle

Rectangle::Rectangle(QWidget *parent)
    : DropTarget<QWidget>(parent)
{
}

void Rectangle::setFillColor(const QColor &c)
{
    m_fill = c;
    update();
}

void Rectangle::setBorder(int width, const QColor &topLeft, const QColor &bottomRight)
{
    // A negative width counts as no border.
    m_border = qMax(0, width);
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
    update();
}

bool Rectangle::event(QEvent *e)
{
    // The hover hooks see every event before QWidget handles it.
    hover(e);
    return QWidget::event(e);
}

void Rectangle::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.fillRect(rect(), m_fill);
    if (m_border <= 0)
        return;
    const int w = width(), h = height(), b = m_border;
    // The top and left strips go first, so the bottom and right strips overdraw the bottom-left
    // and top-right corners in the bottomRight colour.
    g.fillRect(0, 0, w, b, m_topLeft);
    g.fillRect(0, 0, b, h, m_topLeft);
    g.fillRect(0, h - b, w, b, m_bottomRight);
    g.fillRect(w - b, 0, b, h, m_bottomRight);
}

void Rectangle::dropEvent(QDropEvent *e)
{
    // No handler takes the drop: refusing it tells the source that nothing
    // was moved, so text dragged out of the editor stays there.
    e->setDropAction(Qt::IgnoreAction);
    e->ignore();
}

}  // namespace controls
