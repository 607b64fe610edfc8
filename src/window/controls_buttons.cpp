// Push buttons and bevel buttons.

#include "window/controls.h"

#include "kits/escape.h"

#include <QMenu>
#include <QPointer>

namespace controls {

// --- PushButton

PushButton::PushButton(QWidget *parent)
    : QPushButton(parent)
{
    // Neither auto-default nor default, so pressing Enter in a dialog does not click this button;
    // only a real click reaches act().
    setAutoDefault(false);
    setDefault(false);
    // Every click goes through the virtual act(), so BevelButton's override decides between
    // raising Action and popping up its menu.
    connect(this, &QPushButton::clicked, this, [this] { act(); });
}

void PushButton::setCaption(const QString &caption)
{
    m_caption = caption;
    // caption() keeps the text exactly as set; only the shown text passes through escape::caption.
    setText(escape::caption(caption));
}

void PushButton::act()
{
    if (onAction)
        onAction();
}

bool PushButton::event(QEvent *e)
{
    // The hover hooks see every event first, and the result is left to QPushButton's own handling.
    hover(e);
    return QPushButton::event(e);
}

// --- BevelButton

BevelButton::BevelButton(QWidget *parent)
    : DropTarget<PushButton>(parent)
{
}

void BevelButton::setStandsForNothing(bool on)
{
    m_standsForNothing = on;
    // Clearing the flag does not show the button again; a later setVisible(true) is needed for
    // that.
    if (on)
        setVisible(false);
}

void BevelButton::setVisible(bool visible)
{
    // Every request to show, including show(), passes through here, so a button that stands for
    // nothing stays hidden.
    DropTarget<PushButton>::setVisible(visible && !m_standsForNothing);
}

QString BevelButton::rowText(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QString();
}

void BevelButton::setRowText(int row, const QString &text)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row] = text;
}

void BevelButton::addRow(const QString &text)
{
    m_rows.append(text);
}

void BevelButton::deleteAllRows()
{
    m_rows.clear();
}

void BevelButton::setRows(const QStringList &rows)
{
    m_rows = rows;
}

void BevelButton::chooseRow(int row)
{
    // MenuValue is set before Action so the handler can read the chosen row; no range check is
    // made here.
    m_menuValue = row;
    if (onAction)
        onAction();
}

void BevelButton::act()
{
    if (!m_hasMenu) {
        PushButton::act();
        return;
    }
    // Only one menu at a time: a click while the menu is shown, or with no rows, does nothing.
    if (m_menu || m_rows.isEmpty())
        return;
    // The menu belongs to the window, not to the button: the button is
    // disabled when the pointer leaves it for the opened menu, and a child
    // menu would be disabled with it.
    auto *menu = new QMenu(window());
    m_menu = menu;
    for (int i = 0; i < m_rows.size(); ++i) {
        QAction *a = menu->addAction(escape::caption(m_rows[i]));
        // The row index travels in the action's data, so choosing the third row calls
        // chooseRow(2).
        a->setData(i);
    }
    connect(menu, &QMenu::triggered, this, [this](QAction *a) { chooseRow(a->data().toInt()); });
    // The pointer is cleared only if it still names this menu, and deleteLater keeps the menu
    // alive until control returns to the event loop, so a triggered signal that follows the hide
    // still finds it.
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        if (m_menu == menu)
            m_menu = nullptr;
        menu->deleteLater();
    });
    // Opens just below the button's bottom-left corner.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

}  // namespace controls
