// The chapter sorter and the renumbering preview, each in a panel that
// takes over the window while it is open.

#include "chapters/chapterview.h"

#include "app/booksession.h"
#include "chapters/panellock.h"
#include "chapters/renumbercore.h"
#include "chapters/sortercore.h"
#include "editing/textreset.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "qxm/blocktable.h"

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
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

void showAll(const QList<QWidget *> &controls, bool on)
{
    for (QWidget *c : controls)
        c->setVisible(on);
}

// Drag and drop in the sorter's list only ever moves rows: a drop between
// rows or onto a row puts the dragged (selected) rows before or after that
// row, never inside it and never over it, and the rows keep their cells.
class SorterDrops : public QObject {
public:
    SorterDrops(ListBox *list, int &shutUp)
        : QObject(list), m_list(list), m_shutUp(shutUp)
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
        m_shutUp = 1;
        for (qsizetype k = rows.size() - 1; k >= 0; --k)
            taken.prepend(m->takeRow(rows[k]));
        const int at = qBound(0, to - before, m->rowCount());
        for (qsizetype k = 0; k < taken.size(); ++k)
            m->insertRow(at + int(k), taken[k]);
        m_shutUp = 0;
        QItemSelection moved(m->index(at, 0), m->index(at + int(taken.size()) - 1, m->columnCount() - 1));
        m_list->selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->selectionModel()->setCurrentIndex(m->index(at, 0), QItemSelectionModel::NoUpdate);
    }

    ListBox *m_list;
    int &m_shutUp;  // the sorter's selection handler ignores the move while set
};
}  // namespace

// ===== The panels

// Save, Upload and the Navigation menu's Chapter-Sorter (which closes the
// sorter) stay enabled while a panel is open, but a disabled menu keeps the
// shortcuts of its entries from running. While their menu is disabled, a key
// of the window's own carries each one's shortcut to it; the key is off
// whenever the menu is enabled, so a shortcut always has exactly one owner.
void ChapterView::keepKeysOfDisabledMenu()
{
    const struct {
        const char *menu, *entry;
    } kept[] = {{"stuffMenu", "stuffsnowball"}, {"stuffMenu", "stuffuniverse"},
                {"chaptertopmenu", "NavigationChapterSorter"}};
    QWidget *w = m_w.window;
    for (const auto &k : kept) {
        QMenu *menu = m_host.menuNamed(QString::fromLatin1(k.menu));
        QAction *item = m_host.actionNamed(QString::fromLatin1(k.entry));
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

void ChapterView::enableMenus(bool on)
{
    for (const char *name : kMenus) {
        if (QMenu *m = m_host.menuNamed(QString::fromLatin1(name)))
            m->menuAction()->setEnabled(on);
    }
    keepKeysOfDisabledMenu();
}

// Which panel holds the window: its controls shown and the other's hidden;
// with a panel open the working controls, the centre preview and the
// chapter list are hidden, with none the working controls and the
// splitters are shown.
void ChapterView::showPanel(Panel panel)
{
    showAll({m_w.lbsort, m_w.sortbutton1, m_w.sortbutton2, m_w.sortbutton3, m_w.lbsorttext}, panel == Panel::Sorter);
    showAll({m_w.lbrenumber, m_w.lbrenumberdoit, m_w.lbrenumberdone}, panel == Panel::Renumber);
    showAll(m_w.working, panel == Panel::None);
    if (panel == Panel::None) {
        showAll(m_w.splitters, true);
    } else {
        m_w.centrePreview->setVisible(false);
        m_w.chapterList->setVisible(false);
    }
}

void ChapterView::lbsortonly(int n)
{
    if (n == 1) {
        enableMenus(false);
        showPanel(Panel::Sorter);
    } else if (n == 2) {
        enableMenus(true);
        gsortboxshutup = 1;
        m_w.lbsorttext->setText(QString());
        m_w.lbsort->deleteAllRows();
        gsortboxshutup = 0;
        showPanel(Panel::None);
    } else {
        return;
    }
    lockTextCommands();
}

void ChapterView::lbrenumberonly(int n)
{
    if (n == 1) {
        enableMenus(false);
        controls::ListBox *list = m_w.lbrenumber;
        controls::BevelButton *doit = m_w.lbrenumberdoit, *done = m_w.lbrenumberdone;
        const QRect r = m_w.leftPanel->geometry();
        list->setGeometry(r.left(), r.top(), r.width(), r.height());
        const int half = r.width() / 2;
        doit->setGeometry(doit->x(), r.top() - 30, half, doit->height());
        done->setGeometry(doit->x() + doit->width(), r.top() - 30, half, done->height());
        list->setListIndex(-1);
        list->deleteAllRows();
        const BlockTable *table = m_session.table();
        for (int i = 1; i < table->listCount(); ++i) {
            if (!table->cell(i, qxm::glbctag).startsWith(QStringLiteral("bh"), Qt::CaseInsensitive))
                continue;
            list->addRow(QString());
            list->setCell(list->listCount() - 1, 0, table->cell(i, qxm::glbccell2));
        }
        showPanel(Panel::Renumber);
    } else if (n == 2) {
        enableMenus(true);
        showPanel(Panel::None);
    } else {
        return;
    }
    lockTextCommands();
}

void ChapterView::lockTextCommands()
{
    // The menus follow the panels too.
    const auto enabling = qScopeGuard([this] { m_host.enableMenuItems(); });
    if (!m_panelLock)
        m_panelLock = new PanelLock(this);
    PanelLock *lock = m_panelLock;
    const bool open = !m_w.lbsort->isHidden() || !m_w.lbrenumber->isHidden();
    if (!open) {
        lock->unlock();
        return;
    }
    if (lock->isLocked())
        return;
    QList<QObject *> disable;
    for (const char *name : kLockedEntries)
        disable.append(m_host.actionNamed(QString::fromLatin1(name)));
    for (int k = 1; k <= chapters::kSlotCount; ++k)
        disable.append(m_host.actionNamed(QStringLiteral("Chapterschapterstab%1").arg(k)));
    disable << m_w.locked;
    // The editor and the drop areas keep their state; only their input is
    // held back.
    lock->lock(disable, m_w.inputLocked);
}

bool ChapterView::textCommandsLocked() const
{
    return m_panelLock && m_panelLock->isLocked();
}

// ===== The chapter sorter

void ChapterView::dotabschaptersorter()
{
    if (!m_w.sortbutton1->isHidden()) {
        lbsortonly(2);
        return;
    }
    lbsortonly(1);

    // Over the left panel: the three buttons along its top, the list below.
    const QRect r = m_w.leftPanel->geometry();
    const int third = r.width() / 3;
    int left = r.left();
    for (controls::BevelButton *b : {m_w.sortbutton1, m_w.sortbutton2, m_w.sortbutton3}) {
        b->setGeometry(left, r.top(), third, b->height());
        left += third;
    }
    m_w.lbsort->setGeometry(r.left(), r.top() + 30, r.width(), r.height() - 30);

    // In whole-book mode the chapters are made from the editor (the list
    // is filled once they are cut); in one-chapter mode they stay as they
    // are, with the edits made there.
    dooneorall(QStringLiteral("one"), [this] { fillSorterList(); });
}

void ChapterView::fillSorterList()
{
    // Closed before its chapters were cut: nothing to fill.
    if (m_w.sortbutton1->isHidden())
        return;
    controls::ListBox *list = m_w.lbsort;
    const QStringList &chapters = gchapters();
    gsortboxshutup = 1;
    m_w.lbsorttext->setText(QString());
    list->deleteAllRows();
    for (int i : sorter::rowElements(chapters)) {
        // The chapter goes into its cell whole: a tab in it splits nothing.
        list->addRow(sorter::numberText(i));
        list->setCell(list->listCount() - 1, 1, sorter::rowText(chapters[i]));
    }
    gsortboxshutup = 0;

    list->setEnabled(true);
    list->setVisible(true);
    lbsortonly(1);
    for (controls::BevelButton *b : {m_w.sortbutton1, m_w.sortbutton2, m_w.sortbutton3})
        b->setEnabled(true);
}

void ChapterView::sorterListOpened()
{
    m_w.lbsort->setSortingEnabled(false);
    new SorterDrops(m_w.lbsort, gsortboxshutup);
}

void ChapterView::sorterRowChosen()
{
    const int row = m_w.lbsort->listIndex();
    if (row < 0 || gsortboxshutup == 1)
        return;
    editing::textReset(m_w.lbsorttext, m_w.lbsort->cell(row, 1));
}

// Save: the chapters in the order of the rows become the book.
void ChapterView::sorterSave()
{
    QList<int> order;
    for (int r = 0; r < m_w.lbsort->listCount(); ++r) {
        bool ok = false;
        const int element = m_w.lbsort->cell(r, 0).toInt(&ok);
        if (ok)
            order.append(element);
    }
    const QString &eol = m_session.eol();
    const QString t = sorter::saveText(gchapters(), order, eol);
    m_session.setWhole(sorter::dropBlanksBeforeLineEnds(gwhole(), eol));
    lbsortonly(2);

    // Exact: the book as it stands, edits of one-chapter mode included.
    if (t == sorter::currentText(gchapters(), eol)) {
        speak(QStringLiteral("no change"));
        return;
    }
    dooneorall(QStringLiteral("all"));
    m_w.editor->setText(t);
    // The save's words come first, once it is written; the first row is
    // chosen on the rows of the new order, once its index is in.
    m_host.save([](bool) { speak(QStringLiteral("reordered")); });
    m_host.whenIndexUpToDate([this] { dochaptermenugoto(1); });
}

// ===== The renumbering preview

void ChapterView::dorenumberchapters()
{
    // The sorter's panel holds the window: its menus cannot be used.
    if (!m_w.lbsort->isHidden())
        return;
    if (!m_w.lbrenumber->isHidden()) {
        lbrenumberonly(2);
        return;
    }
    // The headings are those of the text as it was last saved or
    // converted: a save asked for and a conversion under way are waited
    // for.
    m_host.whenIndexUpToDate([this] {
        if (m_w.lbrenumber->isHidden() && m_w.lbsort->isHidden())
            openRenumbering();
    });
}

void ChapterView::openRenumbering()
{
    lbrenumberonly(1);

    controls::ListBox *list = m_w.lbrenumber;
    QStringList headings;
    for (int i = 0; i < list->listCount(); ++i)
        headings.append(list->cell(i, 0));
    const QList<renumber::Proposal> proposals = renumber::propose(headings);
    QStandardItemModel *m = list->ownModel();
    for (int i = 0; i < proposals.size(); ++i) {
        if (!proposals[i].chapter)
            continue;
        list->setCell(i, 1, proposals[i].oldNumber);
        list->setCell(i, 2, QString());
        if (QStandardItem *box = m ? m->item(i, 2) : nullptr) {
            box->setCheckable(true);
            box->setCheckState(Qt::Checked);
        }
        list->setCell(i, 3, proposals[i].renamed);
    }
}

void ChapterView::renumberOpened()
{
    controls::setTextSize(m_w.lbrenumber, 11);
}
