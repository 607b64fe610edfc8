// The chapter sorter and the renumbering preview, each in a panel that
// takes over the window while it is open, and the two chapter commands
// that are still placeholders.

#include "chapters/chaptermodel.h"
#include "chapters/panellock.h"
#include "chapters/renumbercore.h"
#include "chapters/sortercore.h"
#include "convert/bookpageview.h"
#include "editing/textreset.h"
#include "kits/notifier.h"
#include "qxm/blocktable.h"
#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QScopeGuard>

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>

#include <algorithm>

namespace {
const char *const kMenus[] = {"FileMenu", "EditMenu", "tabsMenu", "stuffMenu", "chaptertopmenu"};

// The menu entries that change the book's text, the chapters or what the
// editor holds, locked while a panel is open. Save and Upload stay.
const char *const kLockedEntries[] = {
    "spellcheck", "EditUndo", "EditCut", "EditPaste", "EditClear", "EditRemoveAddedcss", "Editcss1",
    "Editcss2", "Editcss3", "tabstab1", "tabstab2", "tabstab3", "tabstab4", "tabstab5", "tabsautoc",
    "TabsText", "TabsDroptoTab1", "TabsDroptoTab2", "TabsDroptoTab3", "TabsDroptoTab4", "TabsDroptoTab5",
    "TabsDupe", "stufffriendly", "stuffgoofball", "StuffReplaceandFindAgain", "StuffDupe", "stufficecream",
    "stuffbaseball", "StuffStartNewChapter", "OrganizationAutoNameChapters", "StuffShowOneChapter",
    "StuffShowAllChapters", "jumper", "topgototop", "NavigationPrev", "NavigationNextChapter"};

// Save, Upload and the Navigation menu's Chapter-Sorter (which closes the
// sorter) stay enabled while a panel is open, but a disabled menu keeps the
// shortcuts of its entries from running. While their menu is disabled, a key
// of the window's own carries each one's shortcut to it; the key is off
// whenever the menu is enabled, so a shortcut always has exactly one owner.
void keepKeysOfDisabledMenu(Window1 *w)
{
    const struct {
        const char *menu, *entry;
    } kept[] = {{"stuffMenu", "stuffsnowball"}, {"stuffMenu", "stuffuniverse"},
                {"chaptertopmenu", "NavigationChapterSorter"}};
    for (const auto &k : kept) {
        QMenu *menu = MainMenuBar::instance()->menuNamed(QString::fromLatin1(k.menu));
        QAction *item = MainMenuBar::instance()->actionNamed(QString::fromLatin1(k.entry));
        if (!menu || !item)
            continue;
        const QString entry = QString::fromLatin1(k.entry);
        const QString name = entry + QStringLiteral("key");
        auto *key = w->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        if (!key) {
            key = new QAction(w);
            key->setObjectName(name);
            key->setShortcut(item->shortcut());
            key->setShortcutContext(Qt::WindowShortcut);
            w->addAction(key);
            QObject::connect(key, &QAction::triggered, item, &QAction::trigger);
            const auto follow = [key, menu, item] {
                key->setEnabled(!menu->menuAction()->isEnabled() && item->isEnabled());
            };
            QObject::connect(menu->menuAction(), &QAction::changed, key, follow);
            QObject::connect(item, &QAction::changed, key, follow);
        }
        key->setEnabled(!menu->menuAction()->isEnabled() && item->isEnabled());
    }
}

void enableMenus(Window1 *w, bool on)
{
    for (const char *name : kMenus) {
        if (QMenu *m = MainMenuBar::instance()->menuNamed(QString::fromLatin1(name)))
            m->menuAction()->setEnabled(on);
    }
    keepKeysOfDisabledMenu(w);
}

void showAll(const QList<QWidget *> &controls, bool on)
{
    for (QWidget *c : controls)
        c->setVisible(on);
}

QList<QWidget *> sorterPanel(Window1 *w)
{
    return {w->lbsort, w->sortbutton1, w->sortbutton2, w->sortbutton3, w->lbsorttext};
}

QList<QWidget *> renumberPanel(Window1 *w)
{
    return {w->lbrenumber, w->lbrenumberdoit, w->lbrenumberdone};
}

// The working controls a panel hides and its closing shows again.
QList<QWidget *> workingControls(Window1 *w)
{
    QList<QWidget *> c = w->stripControls(Window1::StripButton);
    c << w->TextArea1 << w->HTMLViewer1 << w->HTMLViewer2 << w->showurl;
    return c;
}

enum class Panel { None, Sorter, Renumber };

// Which panel holds the window: its controls shown and the other's hidden;
// with a panel open the working controls, the centre preview and the
// chapter list are hidden, with none the working controls and the
// splitters are shown.
void showPanel(Window1 *w, Panel panel)
{
    showAll(sorterPanel(w), panel == Panel::Sorter);
    showAll(renumberPanel(w), panel == Panel::Renumber);
    showAll(workingControls(w), panel == Panel::None);
    if (panel == Panel::None) {
        w->Canvas1->setVisible(true);
        w->Canvas2->setVisible(true);
    } else {
        w->HTMLViewer3->setVisible(false);
        w->Listbox1->setVisible(false);
    }
}

// Drag and drop in the sorter's list only ever moves rows: a drop between
// rows or onto a row puts the dragged (selected) rows before or after that
// row, never inside it and never over it, and the rows keep their cells.
class SorterDrops : public QObject {
public:
    SorterDrops(ListBox *list, Window1 *w)
        : QObject(list), m_list(list), m_window(w)
    {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto *drag = static_cast<QDropEvent *>(event);
        // Only rows of this list are taken; a drag from elsewhere is left to
        // the list, which refuses it.
        const QObject *source = drag->source();
        const QStringList formats = m_list->model()->mimeTypes();
        const bool fromList = source == m_list
                              || (!source && !formats.isEmpty() && drag->mimeData()->hasFormat(formats.first()));
        if (type != QEvent::Drop) {
            if (fromList)
                drag->acceptProposedAction();
            return false;  // the list draws its drop indicator
        }
        if (fromList)
            moveSelectedRows(targetRow(drag->position().toPoint()));
        // The move is done here; the drag reports no move of its own, so
        // nothing removes the rows at its source.
        drag->setDropAction(Qt::IgnoreAction);
        drag->accept();
        m_list->viewport()->update();
        return true;
    }

private:
    int targetRow(const QPoint &at) const
    {
        const QModelIndex i = m_list->indexAt(at);
        if (!i.isValid())
            return at.y() < 0 ? 0 : m_list->listCount();
        const QRect r = m_list->visualRect(i);
        return at.y() < r.center().y() ? i.row() : i.row() + 1;
    }

    void moveSelectedRows(int to)
    {
        QStandardItemModel *m = m_list->ownModel();
        if (!m || m_list->model() != m)
            return;
        QList<int> rows;
        for (const QModelIndex &i : m_list->selectionModel()->selectedRows())
            rows.append(i.row());
        if (rows.isEmpty())
            return;
        std::sort(rows.begin(), rows.end());
        const int before = int(std::count_if(rows.begin(), rows.end(), [to](int r) { return r < to; }));
        QList<QList<QStandardItem *>> taken;
        m_window->gsortboxshutup = 1;
        for (qsizetype k = rows.size() - 1; k >= 0; --k)
            taken.prepend(m->takeRow(rows[k]));
        const int at = qBound(0, to - before, m->rowCount());
        for (qsizetype k = 0; k < taken.size(); ++k)
            m->insertRow(at + int(k), taken[k]);
        m_window->gsortboxshutup = 0;
        QItemSelection moved(m->index(at, 0), m->index(at + int(taken.size()) - 1, m->columnCount() - 1));
        m_list->selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->selectionModel()->setCurrentIndex(m->index(at, 0), QItemSelectionModel::NoUpdate);
    }

    ListBox *m_list;
    Window1 *m_window;
};
}  // namespace

// ===== The panels

void Window1::lbsortonly(int n)
{
    if (n == 1) {
        enableMenus(this, false);
        showPanel(this, Panel::Sorter);
    } else if (n == 2) {
        enableMenus(this, true);
        gsortboxshutup = 1;
        lbsorttext->setText(QString());
        lbsort->deleteAllRows();
        gsortboxshutup = 0;
        showPanel(this, Panel::None);
    } else {
        return;
    }
    lockTextCommands();
}

void Window1::lbrenumberonly(int n)
{
    if (n == 1) {
        enableMenus(this, false);
        const QRect r = HTMLViewer1->geometry();
        lbrenumber->setGeometry(r.left(), r.top(), r.width(), r.height());
        const int half = r.width() / 2;
        lbrenumberdoit->setGeometry(lbrenumberdoit->x(), r.top() - 30, half, lbrenumberdoit->height());
        lbrenumberdone->setGeometry(lbrenumberdoit->x() + lbrenumberdoit->width(), r.top() - 30, half,
                                    lbrenumberdone->height());
        lbrenumber->setListIndex(-1);
        lbrenumber->deleteAllRows();
        const BlockTable *table = blockTable();
        for (int i = 1; i < table->listCount(); ++i) {
            if (!table->cell(i, glbctag).startsWith(QStringLiteral("bh"), Qt::CaseInsensitive))
                continue;
            lbrenumber->addRow(QString());
            lbrenumber->setCell(lbrenumber->listCount() - 1, 0, table->cell(i, glbccell2));
        }
        showPanel(this, Panel::Renumber);
    } else if (n == 2) {
        enableMenus(this, true);
        showPanel(this, Panel::None);
    } else {
        return;
    }
    lockTextCommands();
}

void Window1::lockTextCommands()
{
    // The menus follow the panels too.
    const auto enabling = qScopeGuard([this] { Event_EnableMenuItems(); });
    if (!m_panelLock)
        m_panelLock = new PanelLock(this);
    PanelLock *lock = m_panelLock;
    const bool open = !lbsort->isHidden() || !lbrenumber->isHidden();
    if (!open) {
        lock->unlock();
        return;
    }
    if (lock->isLocked())
        return;
    QList<QObject *> disable;
    for (const char *name : kLockedEntries)
        disable.append(MainMenuBar::instance()->actionNamed(QString::fromLatin1(name)));
    for (int k = 1; k <= chapters::kSlotCount; ++k)
        disable.append(MainMenuBar::instance()->actionNamed(QStringLiteral("Chapterschapterstab%1").arg(k)));
    disable << findbox << findbutton << replacebox << replacebutton << fivetabs1 << fivetabs2 << fivetabs3
            << fivetabs4 << fivetabs5 << textbutton << backtofile << prevbutton << nextbutton << chaptermenu;
    // The editor and the drop areas keep their state; only their input is
    // held back.
    const QList<QObject *> filterOnly{TextArea1, TextArea1->viewport(), Rectangle1, Canvas3, BevelButton3};
    lock->lock(disable, filterOnly);
}

bool Window1::textCommandsLocked() const
{
    return m_panelLock && m_panelLock->isLocked();
}

// ===== The chapter sorter

void Window1::dotabschaptersorter()
{
    if (!sortbutton1->isHidden()) {
        lbsortonly(2);
        return;
    }
    lbsortonly(1);

    // Over the left panel: the three buttons along its top, the list below.
    const QRect r = HTMLViewer1->geometry();
    const int third = r.width() / 3;
    int left = r.left();
    for (BevelButton *b : {sortbutton1, sortbutton2, sortbutton3}) {
        b->setGeometry(left, r.top(), third, b->height());
        left += third;
    }
    lbsort->setGeometry(r.left(), r.top() + 30, r.width(), r.height() - 30);

    // In whole-book mode the chapters are made from the editor (the list
    // is filled once they are cut); in one-chapter mode they stay as they
    // are, with the edits made there.
    dooneorall(QStringLiteral("one"), [this] { fillSorterList(); });
}

void Window1::fillSorterList()
{
    // Closed before its chapters were cut: nothing to fill.
    if (sortbutton1->isHidden())
        return;
    gsortboxshutup = 1;
    lbsorttext->setText(QString());
    lbsort->deleteAllRows();
    for (int i : sorter::rowElements(gchapters)) {
        // The chapter goes into its cell whole: a tab in it splits nothing.
        lbsort->addRow(sorter::numberText(i));
        lbsort->setCell(lbsort->listCount() - 1, 1, sorter::rowText(gchapters[i]));
    }
    gsortboxshutup = 0;

    lbsort->setEnabled(true);
    lbsort->setVisible(true);
    lbsortonly(1);
    for (BevelButton *b : {sortbutton1, sortbutton2, sortbutton3})
        b->setEnabled(true);
}

bool Window1::_Tabschaptersorter_Action()
{
    dotabschaptersorter();
    return true;
}

bool Window1::_NavigationChapterSorter_Action()
{
    dotabschaptersorter();
    return true;
}

void Window1::lbsort_Open(ListBox *c)
{
    c->setSortingEnabled(false);
    new SorterDrops(c, this);
}

void Window1::lbsort_Change(ListBox *)
{
    const int row = lbsort->listIndex();
    if (row < 0 || gsortboxshutup == 1)
        return;
    editing::textReset(lbsorttext, lbsort->cell(row, 1));
}

// Cancel: the rows' order is dropped; one-chapter mode stays.
void Window1::sortbutton1_Action(BevelButton *)
{
    lbsortonly(2);
}

// Save: the chapters in the order of the rows become the book.
void Window1::sortbutton2_Action(BevelButton *)
{
    QList<int> order;
    for (int r = 0; r < lbsort->listCount(); ++r) {
        bool ok = false;
        const int element = lbsort->cell(r, 0).toInt(&ok);
        if (ok)
            order.append(element);
    }
    const QString t = sorter::saveText(gchapters, order, geol);
    m_session->setWhole(sorter::dropBlanksBeforeLineEnds(gwhole, geol));
    lbsortonly(2);

    // Exact: the book as it stands, edits of one-chapter mode included.
    if (t == sorter::currentText(gchapters, geol)) {
        speak(QStringLiteral("no change"));
        return;
    }
    dooneorall(QStringLiteral("all"));
    TextArea1->setText(t);
    // The save's words come first, once it is written; the first row is
    // chosen on the rows of the new order, once its index is in.
    dosave([this](bool) { speak(QStringLiteral("reordered")); });
    whenIndexUpToDate([this] { dochaptermenugoto(1); });
}

// Done: as cancel.
void Window1::sortbutton3_Action(BevelButton *)
{
    lbsortonly(2);
}

// ===== The renumbering preview

void Window1::dorenumberchapters()
{
    // The sorter's panel holds the window: its menus cannot be used.
    if (!lbsort->isHidden())
        return;
    if (!lbrenumber->isHidden()) {
        lbrenumberonly(2);
        return;
    }
    // The headings are those of the text as it was last saved or
    // converted: a save asked for and a conversion under way are waited
    // for.
    whenIndexUpToDate([this] {
        if (lbrenumber->isHidden() && lbsort->isHidden())
            openRenumbering();
    });
}

void Window1::openRenumbering()
{
    lbrenumberonly(1);

    QStringList headings;
    for (int i = 0; i < lbrenumber->listCount(); ++i)
        headings.append(lbrenumber->cell(i, 0));
    const QList<renumber::Proposal> proposals = renumber::propose(headings);
    QStandardItemModel *m = lbrenumber->ownModel();
    for (int i = 0; i < proposals.size(); ++i) {
        if (!proposals[i].chapter)
            continue;
        lbrenumber->setCell(i, 1, proposals[i].oldNumber);
        lbrenumber->setCell(i, 2, QString());
        if (QStandardItem *box = m ? m->item(i, 2) : nullptr) {
            box->setCheckable(true);
            box->setCheckState(Qt::Checked);
        }
        lbrenumber->setCell(i, 3, proposals[i].renamed);
    }
}

bool Window1::_StuffRenumberChapters_Action()
{
    dorenumberchapters();
    return true;
}

void Window1::lbrenumber_Open(ListBox *c)
{
    controls::setTextSize(c, 11);
}

void Window1::lbrenumberdone_Action(BevelButton *)
{
    lbrenumberonly(2);
}

void Window1::lbrenumberdoit_Action(BevelButton *)
{
    speak(QStringLiteral("must code"));
}

// ===== Placeholders

void Window1::domakeanewchapter()
{
    speak(QStringLiteral("make a new chapter must be coded ??"));
}

bool Window1::_StuffStartNewChapter_Action()
{
    domakeanewchapter();
    return true;
}

void Window1::doautoname()
{
    speak(QStringLiteral("auto name must be coded ??"));
}

bool Window1::_OrganizationAutoNameChapters_Action()
{
    doautoname();
    return true;
}
