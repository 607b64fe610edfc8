#include "chapters/chapterview.h"
#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QAction>
#include <QMenu>

namespace {
using Handler = bool (Window1::*)();
struct Binding {
    const char *item;
    Handler handler;
};

// Every menu handler `_<name>_Action` of the window, by its registered
// name; one row names both, so a name can never reach another handler.
#define VAXO_MENU(name) {#name, &Window1::_##name##_Action}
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

const Binding *bindingNamed(const QString &name)
{
    for (const Binding &b : kBindings) {
        if (name.compare(QLatin1String(b.item), Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}
}  // namespace

QStringList Window1::menuHandlerNames()
{
    QStringList names;
    for (const Binding &b : kBindings)
        names.append(QString::fromLatin1(b.item));
    return names;
}

bool Window1::dispatchMenuCommand(const QString &name)
{
    const Binding *b = bindingNamed(name);
    if (!b)
        return false;
    if (menuCommandRecorder)
        return menuCommandRecorder(QString::fromLatin1(b->item));
    return (this->*(b->handler))();
}

// Every entry of the menu bar whose name the handler table holds (names
// compared without regard to case) runs its handler when chosen; the
// menus run the enabling pass before they open.
void Window1::AddMenuHandlers()
{
    MainMenuBar *bar = MainMenuBar::instance();
    for (QAction *menu : bar->actions()) {
        QMenu *m = menu->menu();
        if (!m)
            continue;
        connect(m, &QMenu::aboutToShow, this, &Window1::Event_EnableMenuItems);
        for (QAction *a : m->actions()) {
            if (a->isSeparator() || !bindingNamed(a->objectName()))
                continue;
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
    const auto set = [this](QAction *a, bool on) {
        if (a && !m_chapters->holds(a))
            a->setEnabled(on);
    };
    for (QAction *menu : bar->actions()) {
        QMenu *m = menu->menu();
        if (!m || menu->property("AutoEnable").isNull())
            continue;
        for (QAction *a : m->actions()) {
            if (!a->isSeparator() && (bindingNamed(a->objectName()) || MainMenuBar::isStandard(a->objectName())))
                set(a, a->property("AutoEnable").toBool());
        }
    }
    for (const chaptermode::Enabling &e : m_chapters->menuEnabling()) {
        if (QMenu *m = bar->menuNamed(e.item))
            set(m->menuAction(), e.enabled);
        else
            set(bar->actionNamed(e.item), e.enabled);
    }
}
