/*
 * Connects the main window's menu bar to its command handlers and forwards the chapter work to a
 * ChapterView. A static table maps each name to a member function, and three paths use it.
 * AddMenuHandlers wires each matching menu entry to dispatchMenuCommand, which either hands the
 * name to a set recorder or calls the handler. Event_EnableMenuItems runs before each menu opens:
 * it enables entries from their AutoEnable property, then applies the chapter view's own settings.
 * makeChapterView builds that view and must run before any menu opens or index arrives, since
 * those paths dereference m_chapters without a check.
 */
#include "chapters/chaptermodel.h"
#include "chapters/chapterview.h"
#include "convert/bookpageview.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "window/mainmenubar.h"
#include "window/rowsmodel.h"
#include "window/window1.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace {
using Handler = bool (Window1::*)();
// One table row. item is the Latin-1 name made by stringizing the macro argument, and handler is a
// pointer to a Window1 member function that takes nothing and returns bool.
struct Binding {
    const char *item;
    Handler handler;
};

// Every menu handler `_<name>_Action` of the window, by its registered
// name; one row names both, so a name can never reach another handler.
#define VAXO_MENU(name) {#name, &Window1::_##name##_Action}
// Pastes the slot number onto the name. For example, VAXO_SLOT(7) gives the row
// {"chapterschapterstab7", &Window1::_chapterschapterstab7_Action}.
#define VAXO_SLOT(k) VAXO_MENU(chapterschapterstab##k)
const Binding kBindings[] = {
    VAXO_MENU(stuffsnowball), VAXO_MENU(FileAboutthisAlpha), VAXO_MENU(FileCloseWindow),
    VAXO_MENU(FileOpenBook), VAXO_MENU(FileNewFile), VAXO_MENU(FileOpenRecent),
    VAXO_MENU(FileLocatevaxofolder), VAXO_MENU(FileQuit),
    VAXO_SLOT(1), VAXO_SLOT(2), VAXO_SLOT(3), VAXO_SLOT(4), VAXO_SLOT(5), VAXO_SLOT(6), VAXO_SLOT(7),
    VAXO_SLOT(8), VAXO_SLOT(9), VAXO_SLOT(10), VAXO_SLOT(11), VAXO_SLOT(12), VAXO_SLOT(13),
    VAXO_SLOT(14), VAXO_SLOT(15), VAXO_SLOT(16), VAXO_SLOT(17), VAXO_SLOT(18), VAXO_SLOT(19),
    VAXO_SLOT(20), VAXO_SLOT(21), VAXO_SLOT(22), VAXO_SLOT(23), VAXO_SLOT(24), VAXO_SLOT(25),
    VAXO_SLOT(26), VAXO_SLOT(27), VAXO_SLOT(28), VAXO_SLOT(29), VAXO_SLOT(30), VAXO_SLOT(31),
    VAXO_SLOT(32), VAXO_SLOT(33), VAXO_SLOT(34), VAXO_SLOT(35), VAXO_SLOT(36), VAXO_SLOT(37),
    VAXO_SLOT(38), VAXO_SLOT(39), VAXO_SLOT(40),
    VAXO_MENU(NavigationNextChapter), VAXO_MENU(stuffnoodle), VAXO_MENU(NavigationPrev),
    VAXO_MENU(stuffpotsticker), VAXO_MENU(topgototop), VAXO_MENU(jumper),
    VAXO_MENU(StuffShowOneChapter), VAXO_MENU(StuffShowAllChapters), VAXO_MENU(Tabschaptersorter),
    VAXO_MENU(NavigationChapterSorter), VAXO_MENU(StuffRenumberChapters), VAXO_MENU(tabsautoc),
    VAXO_MENU(StuffStartNewChapter), VAXO_MENU(OrganizationAutoNameChapters),
    VAXO_MENU(tabstab1), VAXO_MENU(tabstab2), VAXO_MENU(tabstab3), VAXO_MENU(tabstab4),
    VAXO_MENU(tabstab5), VAXO_MENU(TabsText), VAXO_MENU(TabsHTML), VAXO_MENU(Tabsraw),
    VAXO_MENU(TabsLibrary), VAXO_MENU(TabsDroptoTab1), VAXO_MENU(TabsDroptoTab2),
    VAXO_MENU(TabsDroptoTab3), VAXO_MENU(TabsDroptoTab4), VAXO_MENU(TabsDroptoTab5),
    VAXO_MENU(TabsDupe), VAXO_MENU(StuffDupe), VAXO_MENU(stufffriendly), VAXO_MENU(stuffgoofball),
    VAXO_MENU(StuffReplaceandFindAgain), VAXO_MENU(stufficecream), VAXO_MENU(stuffbaseball),
    VAXO_MENU(stuffmindmeld), VAXO_MENU(Editcss1), VAXO_MENU(Editcss2), VAXO_MENU(Editcss3),
    VAXO_MENU(EditRemoveAddedcss), VAXO_MENU(EditEditText), VAXO_MENU(spellcheck),
    VAXO_MENU(editClear), VAXO_MENU(stuffelectric), VAXO_MENU(stuffuniverse),
    VAXO_MENU(StuffAlwaysShowButtons),
};
#undef VAXO_SLOT
#undef VAXO_MENU

// Looks a name up by a linear scan of the table, ignoring case, so "filequit" finds the FileQuit
// row. The returned pointer is into the static table and stays valid for the program's life.
const Binding *bindingNamed(const QString &name)
{
    // When two rows match, the first one in table order wins.
    for (const Binding &b : kBindings) {
        if (name.compare(QLatin1String(b.item), Qt::CaseInsensitive) == 0)
            return &b;
    }
    // A name that no row matches gives null, which every caller treats as "no handler".
    return nullptr;
}
}  // namespace

// Gives the names in table order, spelled as the table spells them, whatever spelling a menu entry
// uses.
QStringList Window1::menuHandlerNames()
{
    QStringList names;
    for (const Binding &b : kBindings)
        names.append(QString::fromLatin1(b.item));
    return names;
}

// Returns false only for a name the table lacks. Otherwise it returns the recorder's result or the
// handler's result.
bool Window1::dispatchMenuCommand(const QString &name)
{
    const Binding *b = bindingNamed(name);
    if (!b)
        return false;
    // When a recorder is set, the handler does not run. The recorder gets the table's spelling of
    // the name, not the caller's, so "FILEQUIT" is recorded as "FileQuit".
    if (menuCommandRecorder)
        return menuCommandRecorder(QString::fromLatin1(b->item));
    return (this->*(b->handler))();
}

// Every entry of the menu bar whose name the handler table holds (names
// compared without regard to case) runs its handler when chosen; the
// menus run the enabling pass before they open.
void Window1::AddMenuHandlers()
{
    // Only the direct entries of each top-level menu are wired here; entries nested in deeper
    // submenus are not visited.
    MainMenuBar *bar = MainMenuBar::instance();
    for (QAction *menu : bar->actions()) {
        QMenu *m = menu->menu();
        if (!m)
            continue;
        // Each top-level menu re-runs the enabling pass every time it is about to show.
        connect(m, &QMenu::aboutToShow, this, &Window1::Event_EnableMenuItems);
        for (QAction *a : m->actions()) {
            if (a->isSeparator() || !bindingNamed(a->objectName()))
                continue;
            // The lambda reads the entry's objectName when the entry is triggered, so the lookup
            // happens again at that moment rather than keeping the row found here.
            connect(a, &QAction::triggered, this, [this, a] { dispatchMenuCommand(a->objectName()); });
        }
    }
}

void Window1::Event_EnableMenuItems()
{
    // The automatic enabling first: every item with a handler that
    // enables itself is on (the standard editing entries too), the two
    // mode commands off. Items that an open panel holds disabled stay as
    // the panel left them.
    MainMenuBar *bar = MainMenuBar::instance();
    // Skips null actions, which actionNamed can return, and actions the chapter view holds.
    const auto set = [this](QAction *a, bool on) {
        if (a && !m_chapters->holds(a))
            a->setEnabled(on);
    };
    for (QAction *menu : bar->actions()) {
        QMenu *m = menu->menu();
        // A menu takes part only if its own action carries an AutoEnable property of any value.
        // Its entries are then set from their own AutoEnable property, and a missing property
        // reads as false.
        if (!m || menu->property("AutoEnable").isNull())
            continue;
        for (QAction *a : m->actions()) {
            if (!a->isSeparator() && (bindingNamed(a->objectName()) || MainMenuBar::isStandard(a->objectName())))
                set(a, a->property("AutoEnable").toBool());
        }
    }
    // This runs after the automatic pass, so the chapter view's setting wins for any entry that
    // both passes touch. A name is tried as a whole menu first and as a single entry second.
    for (const chaptermode::Enabling &e : m_chapters->menuEnabling()) {
        if (QMenu *m = bar->menuNamed(e.item))
            set(m->menuAction(), e.enabled);
        else
            set(bar->actionNamed(e.item), e.enabled);
    }
}

// ===== The chapters: the view that owns them (made with the controls),
// the described commands and handlers that forward to it, and what the
// index shows beside the chapter menu (the word count, the tab data, the
// chapter links page of the left panel).

void Window1::makeChapterView()
{
    // Hands the view every widget it drives. The view works through these pointers, so each widget
    // must already exist when this runs.
    ChapterView::Widgets w;
    w.window = this;
    w.editor = TextArea1;
    w.chaptermenu = chaptermenu;
    w.chapterList = Listbox1;
    w.leftPanel = HTMLViewer1;
    w.rightPreview = HTMLViewer2;
    w.centrePreview = HTMLViewer3;
    w.lbsort = lbsort;
    w.lbsorttext = lbsorttext;
    w.sortbutton1 = sortbutton1;
    w.sortbutton2 = sortbutton2;
    w.sortbutton3 = sortbutton3;
    w.lbrenumber = lbrenumber;
    w.lbrenumberdoit = lbrenumberdoit;
    w.lbrenumberdone = lbrenumberdone;
    // The working set is the strip's controls plus the editor, the two previews and the URL field.
    w.working = stripControls(StripButton);
    w.working << TextArea1 << HTMLViewer1 << HTMLViewer2 << showurl;
    w.splitters = {Canvas1, Canvas2};
    w.locked = {findbox,   findbutton, replacebox, replacebutton, fivetabs1,  fivetabs2, fivetabs3,
                fivetabs4, fivetabs5,  textbutton, backtofile,    prevbutton, nextbutton, chaptermenu};
    // The editor's viewport is listed beside the editor, since a scroll area's mouse input arrives
    // at its viewport.
    w.inputLocked = {TextArea1, TextArea1->viewport(), Rectangle1, Canvas3, BevelButton3};

    ChapterView::Host host;
    host.editorText = [this] { return editorText(); };
    host.setTitle = [this](const QString &t) { setWindowTitle(t); };
    host.save = [this](std::function<void(bool)> then) { dosave(std::move(then)); };
    host.whenIndexUpToDate = [this](std::function<void()> then) { whenIndexUpToDate(std::move(then)); };
    host.enableMenuItems = [this] { Event_EnableMenuItems(); };
    host.pdfToCaption = [this](const QString &caption) {
        if (PDFView->isHidden())
            return;
        // Does nothing while the PDF view is hidden. Otherwise the page comes from the caption,
        // looked up in the PDF rows through the two block-table columns.
        const int page = chapters::pdfPage(caption, pdfRows(), glbccell2, glbclink5);
        const int shown = pdfgotoslider->value();
        // QSlider emits no change when the value is already set. For example, with the slider at
        // page 5 and page 5 wanted, the value stays 5, so the handler is called directly below.
        pdfgotoslider->setValue(page);
        // The view goes to the page also when the slider was there already.
        if (pdfgotoslider->value() == shown)
            pdfgotoslider_ValueChanged(pdfgotoslider);
    };
    host.actionNamed = [](const QString &name) { return MainMenuBar::instance()->actionNamed(name); };
    host.menuNamed = [](const QString &name) { return MainMenuBar::instance()->menuNamed(name); };
    host.menuEntries = [] { return MainMenuBar::instance()->findChildren<QAction *>(); };
    // Rows are dropped when the list's model is not a RowsModel.
    host.listRows = [this](const QStringList &rows) {
        if (auto *list = qobject_cast<RowsModel *>(Listbox1->model()))
            list->setRows(rows);
    };
    // The view is parented to the window and takes the Host callbacks by move.
    m_chapters = new ChapterView(*m_session, w, std::move(host), this);
}

// ===== The index

void Window1::dotimer1action(BookSession::Refresh who)
{
    // The refresh source tells the session who asked, for example Timer1 from the timer below.
    m_session->refresh(who);
}

void Window1::showIndex(const chapters::BookIndex &b, const QString &text)
{
    // Records which editor text this index was shown for.
    m_indexShownFor = text;
    const chapters::ChapterIndex &index = b.index;

    wordcount->setText(index.count());
    controls::setTextSize(wordcount, 12);
    wordcount->setCursorPosition(0);
    wordcount->deselect();

    // The editor and its buttons come back when something hid them all,
    // but never over an open bookshelf.
    if (TextArea1->isHidden() && textbutton->isHidden() && bookshelf->isHidden()) {
        // The eight widgets shown together: the editor and its seven buttons.
        for (QWidget *c : {static_cast<QWidget *>(TextArea1), static_cast<QWidget *>(outputbutton),
                           static_cast<QWidget *>(savebutton), static_cast<QWidget *>(uploadbutton),
                           static_cast<QWidget *>(librarybutton), static_cast<QWidget *>(textbutton),
                           static_cast<QWidget *>(htmlbutton), static_cast<QWidget *>(rawbutton)})
            c->setVisible(true);
    }

    // Each of the five tabs takes its row from tabRows, so the index must carry at least five.
    gtab1chapmenuvalue = index.tabRows[0];
    gtab2chapmenuvalue = index.tabRows[1];
    gtab3chapmenuvalue = index.tabRows[2];
    gtab4chapmenuvalue = index.tabRows[3];
    gtab5chapmenuvalue = index.tabRows[4];
    // Tab texts that no section fills keep what an earlier index put there.
    gsaveit.resize(chapters::kTabCount + 1);
    // Slot 0 of gsaveit is left unused; tab text i goes to slot i + 1. For example, tabTexts[0]
    // lands in gsaveit[1].
    for (int i = 0; i < index.tabTexts.size(); ++i)
        gsaveit[i + 1] = index.tabTexts[i];

    // The chapter menu, the hidden list, the first row after start-up and
    // the chapter slots.
    m_chapters->showIndex(b);

    // The links page shown already as it comes is not loaded again (a
    // huge book's page would be written out and read in whole).
    gsavemeforleftpanel = b.linksPage;
    // The page is reloaded when the viewer is not showing or when it holds a different text.
    if (HTMLViewer1->state() != HtmlView::State::Showing || HTMLViewer1->pageText() != gsavemeforleftpanel)
        HTMLViewer1->loadPage(gsavemeforleftpanel);
    // Every load into the left panel in this file resets gh1black to 0.
    gh1black = 0;
}

void Window1::Timer1_Action(ModeTimer *)
{
    dotimer1action(BookSession::Refresh::Timer1);
}

void Window1::Listbox1_Open(ListBox *c)
{
    // The list shows the index's rows as they come (one shared list).
    if (!qobject_cast<RowsModel *>(c->model()))
        c->setDataModel(new RowsModel(3, c));
    // Installs a three-column RowsModel only when the list has none, so the model and its rows
    // survive a second open.
    c->setColumnCount(3);
    c->setHasHeading(true);
    c->setColumnsResizable(true);
    c->setHeading(0, QStringLiteral("title"));
    c->setHeading(1, QStringLiteral("characters"));
    c->setHeading(2, QStringLiteral("something"));
    // Column widths: title half, characters a quarter, and the last column takes the rest.
    c->setColumnWidths(QStringLiteral("50%,25%,*"));
    c->setColumnAlignment(0, Qt::AlignLeft);
    c->setColumnAlignment(1, Qt::AlignCenter);
    c->setColumnAlignment(2, Qt::AlignRight);
}

bool Window1::wordcount_MouseDown(TextField *, int, int)
{
    return true;  // the count takes no clicks
}

void Window1::wordcount_MouseUp(TextField *, int, int)
{
}

void Window1::HTMLViewer1_Open(HtmlView *c)
{
    // The left panel's first page is an empty light-blue body, shown until an index supplies the
    // links page.
    c->loadPage(QStringLiteral("<body style=background:lightblue>"));
    gh1black = 0;
}

void Window1::doputgautotocinhtml1()
{
    // Reloads the kept links page unconditionally, unlike showIndex, which skips a page that is
    // already showing.
    HTMLViewer1->loadPage(gsavemeforleftpanel);
    gh1black = 0;
}

void Window1::tocbutton_Action(BevelButton *)
{
    doputgautotocinhtml1();
}

void Window1::dotabsautotoc()
{
    speak(QStringLiteral("do tabs auto t o c"));
}

bool Window1::_tabsautoc_Action()
{
    // Menu handlers report true ("handled") whatever the command does.
    dotabsautotoc();
    return true;
}

// ===== The mode, the navigator, the sorter: the view's

void Window1::dooneorall(const QString &mode, std::function<void()> then) { m_chapters->dooneorall(mode, std::move(then)); }
void Window1::chaptermenuaction() { m_chapters->chaptermenuaction(); }
void Window1::dochaptermenugoto(int n) { m_chapters->dochaptermenugoto(n); }
void Window1::doprev() { m_chapters->doprev(); }
void Window1::donext() { m_chapters->donext(); }
// The noodle command is next chapter under another name.
void Window1::donoodle() { m_chapters->donext(); }
// The potsticker command is previous chapter under another name.
void Window1::dopotsticker() { m_chapters->doprev(); }
// A key counts as handled only when the chapter view says so.
bool Window1::Event_KeyDown(const QString &key) { return m_chapters->keyDown(key); }
void Window1::dotabschaptersorter() { m_chapters->dotabschaptersorter(); }
void Window1::lbsortonly(int n) { m_chapters->lbsortonly(n); }
void Window1::lbrenumberonly(int n) { m_chapters->lbrenumberonly(n); }
void Window1::dorenumberchapters() { m_chapters->dorenumberchapters(); }
void Window1::domakeanewchapter() { speak(QStringLiteral("make a new chapter must be coded ??")); }
void Window1::doautoname() { speak(QStringLiteral("auto name must be coded ??")); }

void Window1::prevbutton_Action(BevelButton *) { doprev(); }
void Window1::nextbutton_Action(BevelButton *) { donext(); }
void Window1::chaptermenu_Action(BevelButton *) { chaptermenuaction(); }
void Window1::lbsort_Open(ListBox *) { m_chapters->sorterListOpened(); }
void Window1::lbsort_Change(ListBox *) { m_chapters->sorterRowChosen(); }
// Cancel and Done: the rows' order is dropped; one-chapter mode stays.
void Window1::sortbutton1_Action(BevelButton *) { lbsortonly(2); }
// Save is the only sorter button that keeps the new order.
void Window1::sortbutton2_Action(BevelButton *) { m_chapters->sorterSave(); }
void Window1::sortbutton3_Action(BevelButton *) { lbsortonly(2); }
void Window1::lbrenumber_Open(ListBox *) { m_chapters->renumberOpened(); }
void Window1::lbrenumberdone_Action(BevelButton *) { lbrenumberonly(2); }
void Window1::lbrenumberdoit_Action(BevelButton *) { speak(QStringLiteral("must code")); }

void Window1::keyPressEvent(QKeyEvent *e)
{
    // The chapter view sees each key first. A key it refuses goes on to QMainWindow's default
    // handling, so shortcuts and focus moves still work.
    if (Event_KeyDown(controls::keyText(e))) {
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

// The menu entries: each runs its command.
#define VAXO_CHAPTER_COMMAND(name, call) \
    bool Window1::_##name##_Action()     \
    {                                    \
        call;                            \
        return true;                     \
    }
// Each line defines one `_<name>_Action` that the table above points to. The definition and the
// row must agree in name, or the table's `&Window1::_..._Action` fails to compile.
VAXO_CHAPTER_COMMAND(StuffShowOneChapter, dooneorall(QStringLiteral("one")))
VAXO_CHAPTER_COMMAND(StuffShowAllChapters, dooneorall(QStringLiteral("all")))
VAXO_CHAPTER_COMMAND(jumper, m_chapters->jumper())
VAXO_CHAPTER_COMMAND(topgototop, dochaptermenugoto(1))
VAXO_CHAPTER_COMMAND(NavigationPrev, dopotsticker())
VAXO_CHAPTER_COMMAND(NavigationNextChapter, donoodle())
VAXO_CHAPTER_COMMAND(stuffnoodle, donoodle())
VAXO_CHAPTER_COMMAND(stuffpotsticker, dopotsticker())
VAXO_CHAPTER_COMMAND(Tabschaptersorter, dotabschaptersorter())
VAXO_CHAPTER_COMMAND(NavigationChapterSorter, dotabschaptersorter())
VAXO_CHAPTER_COMMAND(StuffRenumberChapters, dorenumberchapters())
VAXO_CHAPTER_COMMAND(StuffStartNewChapter, domakeanewchapter())
VAXO_CHAPTER_COMMAND(OrganizationAutoNameChapters, doautoname())
// The forty chapter slots: slot N goes to row N.
#define VAXO_CHAPTER_SLOT(N) VAXO_CHAPTER_COMMAND(chapterschapterstab##N, m_chapters->goToSlot(N))
VAXO_CHAPTER_SLOT(1)
VAXO_CHAPTER_SLOT(2)
VAXO_CHAPTER_SLOT(3)
VAXO_CHAPTER_SLOT(4)
VAXO_CHAPTER_SLOT(5)
VAXO_CHAPTER_SLOT(6)
VAXO_CHAPTER_SLOT(7)
VAXO_CHAPTER_SLOT(8)
VAXO_CHAPTER_SLOT(9)
VAXO_CHAPTER_SLOT(10)
VAXO_CHAPTER_SLOT(11)
VAXO_CHAPTER_SLOT(12)
VAXO_CHAPTER_SLOT(13)
VAXO_CHAPTER_SLOT(14)
VAXO_CHAPTER_SLOT(15)
VAXO_CHAPTER_SLOT(16)
VAXO_CHAPTER_SLOT(17)
VAXO_CHAPTER_SLOT(18)
VAXO_CHAPTER_SLOT(19)
VAXO_CHAPTER_SLOT(20)
VAXO_CHAPTER_SLOT(21)
VAXO_CHAPTER_SLOT(22)
VAXO_CHAPTER_SLOT(23)
VAXO_CHAPTER_SLOT(24)
VAXO_CHAPTER_SLOT(25)
VAXO_CHAPTER_SLOT(26)
VAXO_CHAPTER_SLOT(27)
VAXO_CHAPTER_SLOT(28)
VAXO_CHAPTER_SLOT(29)
VAXO_CHAPTER_SLOT(30)
VAXO_CHAPTER_SLOT(31)
VAXO_CHAPTER_SLOT(32)
VAXO_CHAPTER_SLOT(33)
VAXO_CHAPTER_SLOT(34)
VAXO_CHAPTER_SLOT(35)
VAXO_CHAPTER_SLOT(36)
VAXO_CHAPTER_SLOT(37)
VAXO_CHAPTER_SLOT(38)
VAXO_CHAPTER_SLOT(39)
VAXO_CHAPTER_SLOT(40)
#undef VAXO_CHAPTER_SLOT
#undef VAXO_CHAPTER_COMMAND
