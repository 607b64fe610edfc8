/*
 * Holds the key presses, key releases and input-method events sent to one object, then replays
 * them in order to another. While the hold lasts, eventFilter stores a clone of each such event
 * and stops the original. release removes the filter and sends every held event to `to`. Before a
 * key press is sent, `to` is offered it as a ShortcutOverride. If `to` does not accept it and the
 * callback names an action, that action is triggered instead of the press.
 */
#include "chapters/keyhold.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include <utility>

KeyHold::KeyHold(QObject *from, QObject *parent)
    : QObject(parent), m_from(from)
{
    m_from->installEventFilter(this);
}

KeyHold::~KeyHold()
{
    if (m_from)
        m_from->removeEventFilter(this);
}

bool KeyHold::eventFilter(QObject *, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        // The clone outlives Qt's own event, and returning true keeps the original from reaching
        // `from`.
        m_held.emplace_back(e->clone());
        return true;
    default:
        return false;
    }
}

void KeyHold::release(QObject *to, const CommandOfKey &commandOfKey)
{
    if (m_from)
        m_from->removeEventFilter(this);
    m_from = nullptr;
    // The events are moved out before any is sent, so m_held is left empty and the loop walks its
    // own list.
    const std::vector<std::unique_ptr<QEvent>> held = std::exchange(m_held, {});
    for (const std::unique_ptr<QEvent> &e : held) {
        if (e->type() == QEvent::KeyPress) {
            const auto *key = static_cast<const QKeyEvent *>(e.get());
            QKeyEvent asked(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                            ushort(key->count()));
            // The override starts out ignored, so only a `to` that accepts it claims the key for
            // itself.
            asked.ignore();
            QCoreApplication::sendEvent(to, &asked);
            if (!asked.isAccepted()) {
                if (QAction *command = commandOfKey ? commandOfKey(QKeySequence(key->keyCombination())) : nullptr) {
                    command->trigger();
                    // The matching key release is not skipped and still goes to `to` below.
                    continue;
                }
            }
        }
        QCoreApplication::sendEvent(to, e.get());
    }
}
