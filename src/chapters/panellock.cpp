/*
 * Locks a group of actions and widgets until unlock. Objects in the first list are disabled, and
 * their own enabled state is remembered. Every listed object gets this filter, which swallows
 * input events. A second lock before unlock does nothing. unlock removes the filters and restores
 * the saved states. holds reports only the objects that lock disabled.
 */
#include "chapters/panellock.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

namespace {
bool ownEnabled(QObject *o)
{
    if (auto *a = qobject_cast<QAction *>(o))
        return a->isEnabled();
    // WA_ForceDisabled marks a widget disabled on its own, so one disabled only through its parent
    // counts as enabled and is restored as enabled.
    if (auto *w = qobject_cast<QWidget *>(o))
        return !w->testAttribute(Qt::WA_ForceDisabled);
    return true;
}

void setEnabled(QObject *o, bool on)
{
    if (auto *a = qobject_cast<QAction *>(o))
        a->setEnabled(on);
    else if (auto *w = qobject_cast<QWidget *>(o))
        w->setEnabled(on);
}
}  // namespace

PanelLock::PanelLock(QObject *parent)
    : QObject(parent)
{
}

void PanelLock::lock(const QList<QObject *> &disable, const QList<QObject *> &filterOnly)
{
    if (m_locked)
        return;
    m_locked = true;
    for (QObject *o : disable) {
        if (!o)
            continue;
        m_held.append({o, ownEnabled(o), true});
        setEnabled(o, false);
        o->installEventFilter(this);
    }
    for (QObject *o : filterOnly) {
        if (!o)
            continue;
        // Restore is false here, so unlock only removes the filter and never touches this object's
        // enabled state.
        m_held.append({o, true, false});
        o->installEventFilter(this);
    }
}

bool PanelLock::holds(const QObject *o) const
{
    if (!m_locked)
        return false;
    for (const Held &h : m_held) {
        if (h.restore && h.object == o)
            return true;
    }
    return false;
}

void PanelLock::unlock()
{
    if (!m_locked)
        return;
    m_locked = false;
    for (const Held &h : m_held) {
        if (!h.object)
            continue;
        h.object->removeEventFilter(this);
        if (h.restore)
            setEnabled(h.object, h.enabled);
    }
    m_held.clear();
}

bool PanelLock::eventFilter(QObject *, QEvent *event)
{
    if (!m_locked)
        return false;
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Returning true keeps the input from the locked object, so clicks, keys, shortcuts and
        // drops do nothing while locked.
        event->ignore();
        return true;
    default:
        return false;
    }
}
