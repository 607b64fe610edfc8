/*
 * Builds the five menus of the menu bar from one static table plus forty generated chapter-slot
 * rows. table() joins the two lists, and each build(k) walks all of it. It skips rows until the
 * k-th Menu row, then adds actions until the next Menu row, so the constructor's call order sets
 * the menus' order on the bar. Each action gets its name as objectName, its raw shortcut text and
 * its enabling flag as properties, and menuNamed and actionNamed search those names. The five
 * standard editing entries are the only ones bound here, and each finds the focused widget when it
 * is triggered.
 */
#include "window/mainmenubar.h"

#include <QApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
using Kind = MainMenuBar::Kind;
using Entry = MainMenuBar::Entry;

// Order matters: build() puts every row under the nearest Menu row above it, so moving a row past
// another Menu row moves it to that menu. autoEnable, showsShortcutOnly and standardEntry look
// names up by exact text.
const Entry kMenus[] = {
    {Kind::Menu, "FileMenu", "&File", ""},
    {Kind::About, "FileAboutthisAlpha", "About This \"vaxo\" Alpha", ""},
    {Kind::Command, "FileNewFile", "New Book", ""},
    {Kind::Command, "FileOpenBook", "Open Book", ""},
    {Kind::Command, "FileOpenRecent", "Open Recent", ""},
    {Kind::Separator, "UntitledSeparator17", "-", ""},
    {Kind::Command, "FileCloseWindow", "Close Window but doesn't Quit", "Cmd+w"},
    {Kind::Separator, "UntitledSeparator18", "-", ""},
    {Kind::Command, "FileLocatevaxofolder", "Locate vaxo-folder", ""},
    {Kind::Separator, "UntitledSeparator22", "-", ""},
    {Kind::Command, "spellcheck", "spellcheck", ""},
    {Kind::Separator, "UntitledSeparator12", "-", ""},
    {Kind::Quit, "FileQuit", "&Quit", "Cmd+Q"},

    {Kind::Menu, "EditMenu", "&Edit", ""},
    {Kind::Command, "EditUndo", "&Undo", "Cmd+Z"},
    {Kind::Separator, "EditSeparator1", "-", ""},
    {Kind::Command, "EditEditText", "Edit Text", "Cmd+e"},
    {Kind::Separator, "UntitledSeparator19", "-", ""},
    {Kind::Command, "EditCut", "Cu&t", "Cmd+X"},
    {Kind::Command, "EditCopy", "&Copy", "Cmd+C"},
    {Kind::Command, "EditPaste", "&Paste", "Cmd+V"},
    {Kind::Command, "EditClear", "&Delete", ""},
    {Kind::Separator, "EditSeparator2", "-", ""},
    {Kind::Command, "EditSelectAll", "Select &All", "Cmd+A"},
    {Kind::Separator, "UntitledSeparator9", "-", ""},
    {Kind::Command, "EditRemoveAddedcss", "Remove Added .css", ""},
    {Kind::Command, "Editcss1", "css1", ""},
    {Kind::Command, "Editcss2", "css2", ""},
    {Kind::Command, "Editcss3", "css3", ""},

    {Kind::Menu, "tabsMenu", "Exploration", ""},
    {Kind::Command, "tabstab1", "tab1", "Cmd+1"},
    {Kind::Command, "tabstab2", "tab2", "Cmd+2"},
    {Kind::Command, "tabstab3", "tab3", "Cmd+3"},
    {Kind::Command, "tabstab4", "tab4", "Cmd+4"},
    {Kind::Command, "tabstab5", "tab5", "Cmd+5"},
    {Kind::Separator, "UntitledSeparator5", "-", ""},
    {Kind::Command, "tabsautoc", "Actual Headers TOC", "Cmd+6"},
    {Kind::Separator, "UntitledSeparator6", "-", ""},
    {Kind::Command, "TabsLibrary", "Library", "Cmd+7"},
    {Kind::Separator, "UntitledSeparator7", "-", ""},
    {Kind::Command, "TabsText", "Text", "Cmd+8"},
    {Kind::Command, "TabsHTML", "HTML", "Cmd+9"},
    {Kind::Command, "Tabsraw", "Raw", "Cmd+0"},
    {Kind::Separator, "UntitledSeparator10", "-", ""},
    {Kind::Command, "TabsDroptoTab1", "Drop to Tab1", "Cmd+Option+1"},
    {Kind::Command, "TabsDroptoTab2", "Drop to Tab2", "Cmd+Option+2"},
    {Kind::Command, "TabsDroptoTab3", "Drop to Tab3", "Cmd+Option+3"},
    {Kind::Command, "TabsDroptoTab4", "Drop to Tab4", "Cmd+Option+4"},
    {Kind::Command, "TabsDroptoTab5", "Drop to Tab5", "Cmd+Option+5"},
    {Kind::Separator, "UntitledSeparator13", "-", ""},
    {Kind::Command, "TabsDupe", "Dupe", "Cmd+d"},
    {Kind::Separator, "UntitledSeparator8", "-", ""},
    {Kind::Command, "Tabschaptersorter", "Chapter-Sorter", "Cmd+y"},

    {Kind::Menu, "stuffMenu", "Organization", ""},
    {Kind::Command, "stuffmindmeld", "MindMeld", "Cmd+m"},
    {Kind::Separator, "UntitledSeparator1", "-", ""},
    {Kind::Command, "stufffriendly", "Find", "Cmd+f"},
    {Kind::Command, "stuffgoofball", "Go Find Again", "Cmd+g"},
    {Kind::Command, "StuffReplaceandFindAgain", "Replace and Find Again", "Cmd+r"},
    {Kind::Separator, "UntitledSeparator14", "-", ""},
    {Kind::Command, "StuffDupe", "Dupe", "Cmd+d"},
    {Kind::Separator, "UntitledSeparator0", "-", ""},
    {Kind::Command, "stufficecream", "Italic", "Cmd+i"},
    {Kind::Command, "stuffbaseball", "Bold", "Cmd+b"},
    {Kind::Separator, "UntitledSeparator", "-", ""},
    {Kind::Command, "stuffuniverse", "Upload", "Cmd+u"},
    {Kind::Command, "stuffsnowball", "Save", "Cmd+s"},
    {Kind::Separator, "UntitledSeparator4", "-", ""},
    {Kind::Command, "stuffelectric", "Output E-Books", "Cmd+o"},
    {Kind::Separator, "UntitledSeparator2", "-", ""},
    {Kind::Command, "StuffAlwaysShowButtons", "Always Show Buttons", ""},
    {Kind::Separator, "UntitledSeparator3", "-", ""},
    {Kind::Command, "StuffStartNewChapter", "New Chapter", ""},
    {Kind::Command, "StuffRenumberChapters", "Renumber Chapters", "Cmd+l"},
    {Kind::Command, "OrganizationAutoNameChapters", "AutoName Chapters", ""},
    {Kind::Separator, "UntitledSeparator11", "-", ""},
    {Kind::Command, "StuffShowOneChapter", "Show One-Chapter", ""},
    {Kind::Command, "StuffShowAllChapters", "Show All-Chapters", ""},

    {Kind::Menu, "chaptertopmenu", "Navigation", ""},
    {Kind::Command, "jumper", "Jerk to one-chapter", "Cmd+j"},
    {Kind::Separator, "UntitledSeparator21", "-", ""},
    {Kind::Command, "topgototop", "Top", "Cmd+t"},
    {Kind::Separator, "UntitledSeparator20", "-", ""},
    {Kind::Command, "NavigationPrev", "Prev Chapter", "Cmd+p"},
    {Kind::Command, "NavigationNextChapter", "Next Chapter", "Cmd+n"},
    {Kind::Separator, "UntitledSeparator15", "-", ""},
    {Kind::Command, "NavigationChapterSorter", "Chapter-Sorter", "Cmd+y"},
    {Kind::Separator, "UntitledSeparator16", "-", ""},
    // Followed by the 40 chapter slots Chapterschapterstab1..40.
};

// The chapter slots' names, built once.
const QList<QByteArray> &slotNames()
{
    // Static, because table() stores constData() of these arrays in Entry::name. Those pointers
    // stay valid only while the arrays live, which for a function-level static is until the
    // program ends.
    static const QList<QByteArray> names = [] {
        QList<QByteArray> n;
        for (int k = 1; k <= 40; ++k)
            n.append("Chapterschapterstab" + QByteArray::number(k));
        return n;
    }();
    return names;
}

// Entries that carry no automatic enabling: they start disabled and only
// the menu enabling pass turns them on.
bool autoEnable(const char *name)
{
    const QLatin1String n(name);
    return n != QLatin1String("StuffShowOneChapter") && n != QLatin1String("StuffShowAllChapters");
}

// Two pairs of entries share a shortcut in the table. Two enabled actions on
// one key in Qt fire neither, so each key goes to one entry of its pair and
// the twin only shows the key beside its caption.
bool showsShortcutOnly(const char *name)
{
    const QLatin1String n(name);
    // The twins that keep the working key are StuffDupe (Cmd+d) and NavigationChapterSorter
    // (Cmd+y). These two entries get the key text after a tab in their caption and no shortcut.
    return n == QLatin1String("TabsDupe") || n == QLatin1String("Tabschaptersorter");
}

// The standard editing entries, acting on the focused widget: a text
// control's own slot, or a web view's own action.
struct Standard {
    const char *entry, *slot;
    QWebEnginePage::WebAction webAction;
};
const Standard *standardEntry(const char *name)
{
    // Static, so the pointer returned, which build() captures in a lambda, outlives the call. The
    // lookup is a linear, case-sensitive qstrcmp over these five rows.
    static const Standard kStandard[] = {{"EditUndo", "undo", QWebEnginePage::Undo},
                                         {"EditCut", "cut", QWebEnginePage::Cut},
                                         {"EditCopy", "copy", QWebEnginePage::Copy},
                                         {"EditPaste", "paste", QWebEnginePage::Paste},
                                         {"EditSelectAll", "selectAll", QWebEnginePage::SelectAll}};
    for (const Standard &s : kStandard) {
        if (qstrcmp(s.entry, name) == 0)
            return &s;
    }
    return nullptr;
}

void runStandard(const Standard &s)
{
    // Read when the entry is triggered, not when it is built, so it acts on whatever has the focus
    // then. With no focus widget nothing runs.
    QWidget *f = QApplication::focusWidget();
    // A web view's focus lies on a widget inside it.
    for (QWidget *w = f; w; w = w->parentWidget()) {
        // The nearest web-view ancestor wins, even when the focused widget itself has a slot of
        // the same name.
        if (auto *view = qobject_cast<QWebEngineView *>(w)) {
            view->page()->triggerAction(s.webAction);
            return;
        }
    }
    // The slot is looked up by name at run time. On a widget without it, invokeMethod returns
    // false, which is ignored, so the entry does nothing there.
    if (f)
        QMetaObject::invokeMethod(f, s.slot);
}

// The QPointer turns null when the bar is deleted, so instance() then makes a fresh bar instead of
// returning a dangling pointer.
QPointer<MainMenuBar> s_bar;
}  // namespace

QList<MainMenuBar::Entry> MainMenuBar::table()
{
    QList<Entry> t(std::begin(kMenus), std::end(kMenus));
    for (const QByteArray &n : slotNames())
        t.append({Kind::Slot, n.constData(), "-", ""});
    return t;
}

MainMenuBar *MainMenuBar::instance()
{
    if (!s_bar)
        s_bar = new MainMenuBar;
    return s_bar;
}

MainMenuBar::MainMenuBar()
{
    setObjectName(QStringLiteral("MainMenuBar"));
    // Each call appends one menu with addMenu, so this sequence is the left-to-right order on the
    // bar. build(k) relies on k counting Menu rows from 0.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
}

void MainMenuBar::Untitled0()
{
    build(0);
}

void MainMenuBar::Untitled1()
{
    build(1);
}

void MainMenuBar::Untitled2()
{
    build(2);
}

void MainMenuBar::Untitled3()
{
    build(3);
}

void MainMenuBar::Untitled4()
{
    build(4);
}

QKeySequence MainMenuBar::keySequence(const QString &written)
{
    if (written.isEmpty())
        return {};
    QString s = written;
    s.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
    s.replace(QStringLiteral("Option+"), QStringLiteral("Alt+"));
    // The key itself: a letter names the key whatever its case.
    const qsizetype plus = s.lastIndexOf(u'+');
    // "Cmd+Option+1" becomes "Ctrl+Alt+1" and splits at the last '+' into "Ctrl+Alt+" and "1".
    // "Cmd+w" becomes "Ctrl+" and "W". A text with no '+' gives plus -1, so left(0) is empty and
    // the whole text is upper-cased.
    s = s.left(plus + 1) + s.mid(plus + 1).toUpper();
    return QKeySequence(s, QKeySequence::PortableText);
}

void MainMenuBar::build(int menuIndex)
{
    // The whole table is rebuilt and scanned for each menu. seen starts at -1, so the first Menu
    // row makes it 0.
    const QList<Entry> t = table();
    int seen = -1;
    QMenu *menu = nullptr;
    for (const Entry &e : t) {
        if (e.kind == Kind::Menu) {
            // For menuIndex 2, the rows of menus 0 and 1 are skipped while menu is still null,
            // Exploration's rows are added, and the Organization row (seen 3) ends the loop. For
            // menuIndex 4 no Menu row follows, so the forty slot rows are added to Navigation.
            if (++seen > menuIndex)
                break;
            if (seen == menuIndex) {
                menu = addMenu(QString::fromUtf8(e.caption));
                menu->setObjectName(QString::fromUtf8(e.name));
                // The menu's action carries the name too, because menuNamed searches the bar's
                // actions rather than the menus.
                menu->menuAction()->setObjectName(QString::fromUtf8(e.name));
                menu->menuAction()->setProperty("AutoEnable", true);
            }
            continue;
        }
        if (!menu)
            continue;
        auto *a = new QAction(menu);
        a->setObjectName(QString::fromUtf8(e.name));
        // Set on separators too, so every action in a menu has the property.
        a->setProperty("AutoEnable", autoEnable(e.name));
        a->setProperty("KeyboardShortcut", QString::fromUtf8(e.shortcut));
        if (e.kind == Kind::Separator) {
            a->setSeparator(true);
        } else {
            a->setText(QString::fromUtf8(e.caption));
            const QKeySequence key = keySequence(QString::fromUtf8(e.shortcut));
            if (showsShortcutOnly(e.name))
                a->setText(a->text() + u'\t' + key.toString(QKeySequence::NativeText));
            else
                a->setShortcut(key);
            a->setEnabled(autoEnable(e.name));
        }
        // On macOS, Qt moves AboutRole and QuitRole actions into the application menu. Every other
        // entry gets NoRole, so Qt's default text-based role guess cannot move an entry whose
        // caption happens to match.
        if (e.kind == Kind::About)
            a->setMenuRole(QAction::AboutRole);
        else if (e.kind == Kind::Quit)
            a->setMenuRole(QAction::QuitRole);
        else if (e.kind != Kind::Separator)
            a->setMenuRole(QAction::NoRole);
        // The lambda holds a pointer into the static table, and the action is the connection's
        // context, so the connection ends when the action is deleted.
        if (const Standard *standard = standardEntry(e.name))
            connect(a, &QAction::triggered, a, [standard] { runStandard(*standard); });
        menu->addAction(a);
    }
}

bool MainMenuBar::isStandard(const QString &name)
{
    // An exact, case-sensitive match after Latin-1 conversion, unlike menuNamed and actionNamed:
    // "editundo" is not standard.
    return standardEntry(name.toLatin1().constData()) != nullptr;
}

QMenu *MainMenuBar::menuNamed(const QString &name) const
{
    for (QAction *a : actions()) {
        // Only actions that own a menu count, and the first match in bar order wins.
        if (a->menu() && a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a->menu();
    }
    return nullptr;
}

QAction *MainMenuBar::actionNamed(const QString &name) const
{
    for (QAction *m : actions()) {
        if (!m->menu())
            continue;
        // Searches the entries of every menu in bar order, separators included, and returns the
        // first match. Menu names themselves are not found here.
        for (QAction *a : m->menu()->actions()) {
            if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return a;
        }
    }
    return nullptr;
}
