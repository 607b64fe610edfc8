#pragma once
// The lock that keeps the book's text still while a panel (the chapter
// sorter or the renumbering preview) is open: the commands and controls
// that change the text are disabled, and whatever input still reaches them
// (a control that hover enabling turns on again, a shortcut of an entry
// that another pass enables) is swallowed. Releasing the lock gives each
// its own enabled state back.

#include <QList>
#include <QObject>
#include <QPointer>

class PanelLock : public QObject {
    Q_OBJECT
public:
    explicit PanelLock(QObject *parent = nullptr);

    // Locks: every object of `disable` (menu entries, controls) is disabled
    // and filtered; every object of `filterOnly` is filtered only. Locking
    // again while locked changes nothing.
    void lock(const QList<QObject *> &disable, const QList<QObject *> &filterOnly);
    // Gives every locked object its enabled state of before the lock.
    void unlock();
    bool isLocked() const { return m_locked; }
    // Whether the lock disabled o (and gives its state back on unlock).
    bool holds(const QObject *o) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Held {
        QPointer<QObject> object;
        bool enabled = true;  // its own state: a control's, not its parent's
        bool restore = false;
    };
    QList<Held> m_held;
    bool m_locked = false;
};
