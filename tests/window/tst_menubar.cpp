// The menu bar as read back from the window: menus, entries, separators,
// captions, shortcuts and names; no two enabled entries on one key.

#include "testenv.h"
#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>

namespace {
// One line per menu ("#name|caption") or entry ("name|caption|key"), in
// order; "-" entries are separators. A key in brackets is only shown beside
// the caption (its twin takes the key).
const char *const kExpected[] = {
    "#FileMenu|&File",
    "FileAboutthisAlpha|About This \"vaxo\" Alpha|",
    "FileNewFile|New Book|",
    "FileOpenBook|Open Book|",
    "FileOpenRecent|Open Recent|",
    "UntitledSeparator17|-|",
    "FileCloseWindow|Close Window but doesn't Quit|Ctrl+W",
    "UntitledSeparator18|-|",
    "FileLocatevaxofolder|Locate vaxo-folder|",
    "UntitledSeparator22|-|",
    "spellcheck|spellcheck|",
    "UntitledSeparator12|-|",
    "FileQuit|&Quit|Ctrl+Q",
    "#EditMenu|&Edit",
    "EditUndo|&Undo|Ctrl+Z",
    "EditSeparator1|-|",
    "EditEditText|Edit Text|Ctrl+E",
    "UntitledSeparator19|-|",
    "EditCut|Cu&t|Ctrl+X",
    "EditCopy|&Copy|Ctrl+C",
    "EditPaste|&Paste|Ctrl+V",
    "EditClear|&Delete|",
    "EditSeparator2|-|",
    "EditSelectAll|Select &All|Ctrl+A",
    "UntitledSeparator9|-|",
    "EditRemoveAddedcss|Remove Added .css|",
    "Editcss1|css1|",
    "Editcss2|css2|",
    "Editcss3|css3|",
    "#tabsMenu|Exploration",
    "tabstab1|tab1|Ctrl+1",
    "tabstab2|tab2|Ctrl+2",
    "tabstab3|tab3|Ctrl+3",
    "tabstab4|tab4|Ctrl+4",
    "tabstab5|tab5|Ctrl+5",
    "UntitledSeparator5|-|",
    "tabsautoc|Actual Headers TOC|Ctrl+6",
    "UntitledSeparator6|-|",
    "TabsLibrary|Library|Ctrl+7",
    "UntitledSeparator7|-|",
    "TabsText|Text|Ctrl+8",
    "TabsHTML|HTML|Ctrl+9",
    "Tabsraw|Raw|Ctrl+0",
    "UntitledSeparator10|-|",
    "TabsDroptoTab1|Drop to Tab1|Ctrl+Alt+1",
    "TabsDroptoTab2|Drop to Tab2|Ctrl+Alt+2",
    "TabsDroptoTab3|Drop to Tab3|Ctrl+Alt+3",
    "TabsDroptoTab4|Drop to Tab4|Ctrl+Alt+4",
    "TabsDroptoTab5|Drop to Tab5|Ctrl+Alt+5",
    "UntitledSeparator13|-|",
    "TabsDupe|Dupe|[Ctrl+D]",
    "UntitledSeparator8|-|",
    "Tabschaptersorter|Chapter-Sorter|[Ctrl+Y]",
    "#stuffMenu|Organization",
    "stuffmindmeld|MindMeld|Ctrl+M",
    "UntitledSeparator1|-|",
    "stufffriendly|Find|Ctrl+F",
    "stuffgoofball|Go Find Again|Ctrl+G",
    "StuffReplaceandFindAgain|Replace and Find Again|Ctrl+R",
    "UntitledSeparator14|-|",
    "StuffDupe|Dupe|Ctrl+D",
    "UntitledSeparator0|-|",
    "stufficecream|Italic|Ctrl+I",
    "stuffbaseball|Bold|Ctrl+B",
    "UntitledSeparator|-|",
    "stuffuniverse|Upload|Ctrl+U",
    "stuffsnowball|Save|Ctrl+S",
    "UntitledSeparator4|-|",
    "stuffelectric|Output E-Books|Ctrl+O",
    "UntitledSeparator2|-|",
    "StuffAlwaysShowButtons|Always Show Buttons|",
    "UntitledSeparator3|-|",
    "StuffStartNewChapter|New Chapter|",
    "StuffRenumberChapters|Renumber Chapters|Ctrl+L",
    "OrganizationAutoNameChapters|AutoName Chapters|",
    "UntitledSeparator11|-|",
    "StuffShowOneChapter|Show One-Chapter|",
    "StuffShowAllChapters|Show All-Chapters|",
    "#chaptertopmenu|Navigation",
    "jumper|Jerk to one-chapter|Ctrl+J",
    "UntitledSeparator21|-|",
    "topgototop|Top|Ctrl+T",
    "UntitledSeparator20|-|",
    "NavigationPrev|Prev Chapter|Ctrl+P",
    "NavigationNextChapter|Next Chapter|Ctrl+N",
    "UntitledSeparator15|-|",
    "NavigationChapterSorter|Chapter-Sorter|Ctrl+Y",
    "UntitledSeparator16|-|",
};

// The bar read back as lines of the same form.
QStringList readBack(QMenuBar *bar)
{
    // Each menu on the bar becomes a "#name|title" line followed by one line per entry. Bar
    // actions without a menu are skipped.
    QStringList lines;
    for (QAction *m : bar->actions()) {
        QMenu *menu = m->menu();
        if (!menu)
            continue;
        lines << QStringLiteral("#%1|%2").arg(menu->objectName(), menu->title());
        for (QAction *a : menu->actions()) {
            if (a->isSeparator()) {
                // A separator reads as name, "-" and an empty key, matching the "-" lines in
                // kExpected.
                lines << a->objectName() + QStringLiteral("|-|");
                continue;
            }
            QString caption = a->text();
            // PortableText writes keys as "Ctrl+..." on every platform, so the table compares the
            // same everywhere.
            QString key = a->shortcut().toString(QKeySequence::PortableText);
            // Text after a tab is put in brackets in front of the real key. An entry captioned
            // "Dupe", a tab and "Ctrl+D", with no shortcut of its own, reads "Dupe|[Ctrl+D]".
            if (const qsizetype tab = caption.indexOf(u'\t'); tab >= 0) {
                // Shown only: the entry itself has no key.
                key = u'[' + caption.mid(tab + 1) + u']' + key;
                caption.truncate(tab);
            }
            lines << QStringLiteral("%1|%2|%3").arg(a->objectName(), caption, key);
        }
    }
    return lines;
}
}  // namespace

class TstMenuBar : public QObject {
    Q_OBJECT
private slots:
    void tableReadBack()
    {
        Window1 w;
        auto *bar = qobject_cast<QMenuBar *>(w.menuWidget());
        QVERIFY(bar);
        // The window's menu widget must be the very bar that MainMenuBar::instance() returns.
        QCOMPARE(bar, MainMenuBar::instance());
        QStringList expected;
        for (const char *l : kExpected)
            expected << QString::fromUtf8(l);
        // The forty chapter slots, Chapterschapterstab1 to 40, follow the Navigation entries.
        for (int k = 1; k <= 40; ++k)
            expected << QStringLiteral("Chapterschapterstab%1|-|").arg(k);
        // Chapter slots read "-" like separators but are ordinary entries.
        QStringList got = readBack(bar);
        // For slot lines only the name and caption are compared; their missing key is checked
        // separately below.
        for (QString &line : got) {
            if (line.startsWith(QLatin1String("Chapterschapterstab")))
                line = line.section(u'|', 0, 1) + u'|';
        }
        QCOMPARE(got, expected);

        int separators = 0, commands = 0, slotCount = 0;
        QSet<QString> names;
        for (QAction *m : bar->actions()) {
            // Names are folded to lower case, so names that differ only in case count once toward
            // the 128.
            names.insert(m->objectName().toLower());
            for (QAction *a : m->menu()->actions()) {
                names.insert(a->objectName().toLower());
                if (a->isSeparator())
                    ++separators;
                else
                    ++commands;
                if (a->objectName().startsWith(QLatin1String("Chapterschapterstab"))) {
                    ++slotCount;
                    QVERIFY(!a->isSeparator());
                    QCOMPARE(a->text(), QStringLiteral("-"));
                    QVERIFY(a->shortcut().isEmpty());
                }
            }
        }
        // The 97 commands are the 57 entries in kExpected plus the 40 slots.
        QCOMPARE(separators, 26);
        QCOMPARE(commands, 97);
        QCOMPARE(slotCount, 40);
        QCOMPARE(names.size(), 128);
    }

    void writtenShortcutsKept()
    {
        Window1 w;
        auto *bar = MainMenuBar::instance();
        // The KeyboardShortcut property keeps the written form, with Cmd and a lower-case letter,
        // beside the parsed key.
        QCOMPARE(bar->actionNamed(QStringLiteral("StuffRenumberChapters"))->property("KeyboardShortcut").toString(),
                 QStringLiteral("Cmd+l"));
        QCOMPARE(bar->actionNamed(QStringLiteral("TabsDupe"))->property("KeyboardShortcut").toString(),
                 QStringLiteral("Cmd+d"));
        // Looking up by name ignores case: "editclear" finds EditClear.
        QCOMPARE(bar->actionNamed(QStringLiteral("editclear"))->objectName(), QStringLiteral("EditClear"));
        QCOMPARE(bar->menuNamed(QStringLiteral("chaptertopmenu"))->title(), QStringLiteral("Navigation"));
        // keySequence turns Cmd into Ctrl and Option into Alt and accepts either letter case. An
        // empty string gives an empty sequence.
        QCOMPARE(MainMenuBar::keySequence(QStringLiteral("Cmd+Option+1")),
                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
        QCOMPARE(MainMenuBar::keySequence(QStringLiteral("Cmd+w")), QKeySequence(Qt::CTRL | Qt::Key_W));
        QCOMPARE(MainMenuBar::keySequence(QStringLiteral("Cmd+Q")), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(MainMenuBar::keySequence(QString()).isEmpty());
        // On macOS Qt moves entries with the Quit and About roles into the application menu.
        QCOMPARE(bar->actionNamed(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
        QCOMPARE(bar->actionNamed(QStringLiteral("FileAboutthisAlpha"))->menuRole(), QAction::AboutRole);
    }

    void enabledAtStart()
    {
        Window1 w;
        auto *bar = MainMenuBar::instance();
        // owner maps each key to the first enabled entry holding it. A second holder fails with
        // both names in the message.
        QMap<QKeySequence, QString> owner;
        for (QAction *m : bar->actions()) {
            for (QAction *a : m->menu()->actions()) {
                if (a->isSeparator())
                    continue;
                // Only the two Show entries start disabled and without AutoEnable.
                const bool manual = a->objectName() == u"StuffShowOneChapter"
                                    || a->objectName() == u"StuffShowAllChapters";
                QCOMPARE(a->isEnabled(), !manual);
                QCOMPARE(a->property("AutoEnable").toBool(), !manual);
                if (a->isEnabled() && !a->shortcut().isEmpty()) {
                    QVERIFY2(!owner.contains(a->shortcut()),
                             qPrintable(a->objectName() + QStringLiteral(" and ") + owner.value(a->shortcut())));
                    owner.insert(a->shortcut(), a->objectName());
                }
            }
        }
        // Ctrl+D and Ctrl+Y belong to these entries; their Exploration twins only show the keys in
        // their captions.
        QCOMPARE(owner.value(QKeySequence(Qt::CTRL | Qt::Key_D)), QStringLiteral("StuffDupe"));
        QCOMPARE(owner.value(QKeySequence(Qt::CTRL | Qt::Key_Y)), QStringLiteral("NavigationChapterSorter"));
    }

    // A key reaches its one entry; the standard editing entries act on the
    // focused text control.
    void keysAndStandardEntries()
    {
        Window1 w;
        w.show();
        w.activateWindow();
        // Window shortcuts reach their actions only while the window is active, so the test waits
        // for activation.
        QVERIFY(QTest::qWaitForWindowActive(&w, testenv::kProgramBound));
        auto *bar = MainMenuBar::instance();
        QSignalSpy dupe(bar->actionNamed(QStringLiteral("StuffDupe")), &QAction::triggered);
        QSignalSpy twin(bar->actionNamed(QStringLiteral("TabsDupe")), &QAction::triggered);
        // One Ctrl+D triggers StuffDupe once and never reaches TabsDupe.
        QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(dupe.size(), 1);
        QCOMPARE(twin.size(), 0);

        w.findbox->setFocus();
        // Focus arrives asynchronously, so the check polls.
        QTRY_VERIFY(w.findbox->hasFocus());
        w.findbox->setText(QStringLiteral("needle"));
        // The entries are triggered directly. Select all, cut and undo each act on the focused
        // findbox, and undo brings "needle" back.
        bar->actionNamed(QStringLiteral("EditSelectAll"))->trigger();
        QCOMPARE(w.findbox->selectedText(), QStringLiteral("needle"));
        bar->actionNamed(QStringLiteral("EditCut"))->trigger();
        QCOMPARE(w.findbox->text(), QString());
        bar->actionNamed(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(w.findbox->text(), QStringLiteral("needle"));
    }

    // One bar per window: a second window after the first has gone builds
    // a new one.
    void oneBarPerWindow()
    {
        // QPointer turns null once the bar is deleted, which shows that the bar went with its
        // window at the end of the block.
        QPointer<MainMenuBar> first;
        {
            Window1 w;
            first = MainMenuBar::instance();
            QCOMPARE(static_cast<QWidget *>(first.data()), w.menuWidget());
        }
        QVERIFY(first.isNull());
        Window1 w2;
        // The second window gets a new bar, and instance() now returns that one.
        QVERIFY(MainMenuBar::instance());
        QCOMPARE(static_cast<QWidget *>(MainMenuBar::instance()), w2.menuWidget());
    }
};

VAXO_TEST_MAIN(TstMenuBar)
#include "tst_menubar.moc"
