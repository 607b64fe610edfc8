// Menu commands reach their handlers through one table; the enabling pass
// follows the sorter and the mode; the strips hide and show by the
// pointer's band.

#include "bookfixture.h"
#include "chapters/chapterview.h"
#include "testenv.h"
#include "window/chromecore.h"
#include "window/mainmenubar.h"
#include "window/window1.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>

namespace {
const QString six = QStringLiteral("\n\n\n\n\n\n");
const QString kBook = " Title\n\nby Someone" + six + "One\n\none text" + six + "Two\n\ntwo text\n";

std::unique_ptr<Window1> openShown()
{
    bookfixture::prepare(kBook);
    auto w = bookfixture::open();
    w->resize(1300, 900);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound))
        return nullptr;
    // The start-up enabling pass is over before a test acts on the strips.
    if (!QTest::qWaitFor([&w] { return w->timerenabledfalse->mode() == 0; }, testenv::kStateBound))
        return nullptr;
    return w;
}

QAction *entry(const char *name)
{
    return MainMenuBar::instance()->actionNamed(QString::fromLatin1(name));
}

// Every entry of the bar that is not a separator.
QList<QAction *> entries()
{
    QList<QAction *> out;
    for (QAction *m : MainMenuBar::instance()->actions()) {
        if (!m->menu())
            continue;
        for (QAction *a : m->menu()->actions()) {
            if (!a->isSeparator())
                out.append(a);
        }
    }
    return out;
}

QMap<QString, bool> enablingOf(bool sorter, const QString &mode)
{
    QMap<QString, bool> m;
    for (const chrome::Enabling &e : chrome::menuEnabling(sorter, mode == u"one"))
        m.insert(e.item, e.enabled);
    return m;
}
}  // namespace

class TstMenus : public QObject {
    Q_OBJECT
private slots:
    // Choosing an entry runs the handler registered under its name, and
    // only that one; the two names without an entry are never run.
    void everyEntryReachesItsHandler()
    {
        Window1 w;
        QStringList ran;
        w.menuCommandRecorder = [&ran](const QString &name) {
            ran.append(name);
            return true;
        };
        const QStringList registered = Window1::menuHandlerNames();
        QCOMPARE(registered.size(), 94);
        int bound = 0;
        for (QAction *a : entries()) {
            ran.clear();
            a->setEnabled(true);
            a->trigger();
            const bool hasHandler = registered.contains(a->objectName(), Qt::CaseInsensitive);
            if (!hasHandler) {
                QVERIFY2(ran.isEmpty(), qPrintable(a->objectName()));
                continue;
            }
            ++bound;
            QCOMPARE(ran.size(), 1);
            QCOMPARE(ran.first().toLower(), a->objectName().toLower());
        }
        QCOMPARE(bound, 92);  // "stuffnoodle" and "stuffpotsticker" have no entry
        QVERIFY(w.dispatchMenuCommand(QStringLiteral("STUFFNOODLE")));
        QCOMPARE(ran.last(), QStringLiteral("stuffnoodle"));
        QVERIFY(!w.dispatchMenuCommand(QStringLiteral("EditUndo")));
    }

    void enablingTable()
    {
        const QStringList menus{"FileMenu", "EditMenu", "tabsMenu", "stuffMenu", "chaptertopmenu"};
        for (const QString &mode : {QStringLiteral("all"), QStringLiteral("one")}) {
            const QMap<QString, bool> open = enablingOf(true, mode);
            QCOMPARE(open.size(), 63);
            QCOMPARE(std::count(open.begin(), open.end(), true), 2);
            QVERIFY(open.value("stuffsnowball") && open.value("stuffuniverse"));
            for (const QString &m : menus)
                QCOMPARE(open.value(m, true), false);
            QCOMPARE(open.value("StuffShowOneChapter", true), false);
            QCOMPARE(open.value("StuffShowAllChapters", true), false);
            QCOMPARE(open.value("NavigationNextChapter", true), false);
            QCOMPARE(open.value("Chapterschapterstab40", true), false);
            QVERIFY(!open.contains("NavigationChapterSorter") && !open.contains("jumper"));

            const QMap<QString, bool> closed = enablingOf(false, mode);
            QCOMPARE(closed.size(), 60);
            QCOMPARE(std::count(closed.begin(), closed.end(), false), 0);
            QVERIFY(!closed.contains("NavigationNextChapter") && !closed.contains("NavigationPrev"));
            QCOMPARE(closed.contains("StuffShowOneChapter"), mode == u"all");
            QCOMPARE(closed.contains("StuffShowAllChapters"), mode == u"one");
        }
    }

    // The pass in the window: the mode commands follow the mode, the sorter
    // disables and its closing enables again; Save and Upload stay.
    void enablingInTheWindow()
    {
        auto w = openShown();
        QVERIFY(w);
        QVERIFY(entry("StuffShowOneChapter")->isEnabled());
        QVERIFY(!entry("StuffShowAllChapters")->isEnabled());
        w->dooneorall(QStringLiteral("one"));
        QVERIFY(bookfixture::switched(*w));
        QVERIFY(!entry("StuffShowOneChapter")->isEnabled());
        QVERIFY(entry("StuffShowAllChapters")->isEnabled());
        w->dooneorall(QStringLiteral("all"));

        w->_Tabschaptersorter_Action();
        QVERIFY(bookfixture::switched(*w));
        QVERIFY(!w->lbsort->isHidden());
        for (const char *n : {"NavigationNextChapter", "NavigationPrev", "StuffShowOneChapter",
                              "StuffShowAllChapters", "Tabschaptersorter", "Chapterschapterstab1", "jumper"})
            QVERIFY2(!entry(n)->isEnabled(), n);
        // Its twin is not in the table; jumper is held by the panel's lock.
        for (const char *n : {"stuffsnowball", "stuffuniverse", "NavigationChapterSorter"})
            QVERIFY2(entry(n)->isEnabled(), n);
        QVERIFY(!MainMenuBar::instance()->menuNamed("stuffMenu")->menuAction()->isEnabled());

        // A menu about to open runs the pass again: nothing the panel holds
        // comes back while it is open.
        emit MainMenuBar::instance()->menuNamed("chaptertopmenu")->aboutToShow();
        QVERIFY(!entry("Chapterschapterstab1")->isEnabled());
        QVERIFY(!entry("stufficecream")->isEnabled());

        w->sortbutton1->click();
        QVERIFY(w->lbsort->isHidden());
        for (const char *n : {"NavigationNextChapter", "NavigationPrev", "Tabschaptersorter", "stufficecream",
                              "Chapterschapterstab1"})
            QVERIFY2(entry(n)->isEnabled(), n);
        QCOMPARE(entry("StuffShowOneChapter")->isEnabled(), w->chapterView().gallorone() == u"all");
    }

    // Real keys: one action each for Ctrl+D and Ctrl+Y; Save and Upload
    // work while the sorter is open; no two enabled entries share a key.
    void keys()
    {
        auto w = openShown();
        QVERIFY(w);
        QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(bookfixture::switched(*w));
        QVERIFY(!w->lbsort->isHidden());

        QStringList ran;
        w->menuCommandRecorder = [&ran](const QString &name) {
            ran.append(name);
            return true;
        };
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(w.get(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(ran, QStringList({"stuffsnowball", "stuffuniverse"}));
        w->menuCommandRecorder = nullptr;

        QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(w->lbsort->isHidden());

        ran.clear();
        w->menuCommandRecorder = [&ran](const QString &name) {
            ran.append(name);
            return true;
        };
        QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(ran, QStringList({"StuffDupe"}));
        QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(ran, QStringList({"StuffDupe", "NavigationChapterSorter"}));

        QMap<QKeySequence, QString> owner;
        for (QAction *a : w->findChildren<QAction *>() + entries()) {
            if (!a->isEnabled() || a->shortcut().isEmpty())
                continue;
            const QString other = owner.value(a->shortcut());
            QVERIFY2(other.isEmpty() || other == a->objectName(),
                     qPrintable(a->objectName() + " and " + other));
            owner.insert(a->shortcut(), a->objectName());
        }
    }

    // The standard entries act on the focused field and on the editor.
    void standardEntries()
    {
        auto w = openShown();
        QVERIFY(w);
        w->findbox->setEnabled(true);
        w->findbox->setFocus();
        QTRY_VERIFY(w->findbox->hasFocus());
        w->findbox->setText(QStringLiteral("needle"));
        entry("EditSelectAll")->trigger();
        entry("EditCopy")->trigger();
        w->findbox->setText(QString());
        entry("EditPaste")->trigger();
        QCOMPARE(w->findbox->text(), QStringLiteral("needle"));

        w->doedittoggle();
        w->TextArea1->setFocus();
        QTRY_VERIFY(w->TextArea1->hasFocus());
        entry("EditSelectAll")->trigger();
        QCOMPARE(w->TextArea1->textCursor().selectedText().size(), w->TextArea1->toPlainText().size());
        entry("EditCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text().left(6), QStringLiteral(" Title"));
    }

    void bands_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("band");
        using chrome::Band;
        const struct {
            int y;
            Band band;
        } rows[] = {{0, Band::None},     {1, Band::Top},      {49, Band::Top},        {50, Band::Middle},
                    {800, Band::Middle}, {801, Band::Bottom}, {850, Band::Bottom},    {851, Band::None},
                    {-5, Band::None}};
        for (const auto &r : rows)
            QTest::addRow("y=%d", r.y) << r.y << int(r.band);
    }
    void bands()
    {
        QFETCH(int, y);
        QFETCH(int, band);
        QCOMPARE(int(chrome::bandOf(y, 850)), band);
    }

    void autoHideSteps()
    {
        using chrome::AutoHide;
        chrome::AutoHideInput in;
        in.height = 850;
        in.alwaysShowButtons = 0;
        in.airbuttonVisible = true;
        in.librarybuttonVisible = true;
        in.findboxVisible = true;
        in.y = 400;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::HideMiddle);
        in.alwaysShowButtons = 1;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::Nothing);
        in.alwaysShowButtons = 0;
        in.shelfVisible = true;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::Nothing);
        in.shelfVisible = false;
        // The middle band hides only while one of its gates is visible.
        in.airbuttonVisible = false;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::HideMiddle);
        in.librarybuttonVisible = false;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::Nothing);
        // A band shows its group only while its gate is hidden.
        in.y = 10;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::Nothing);  // findbox visible
        in.findboxVisible = false;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::ShowTop);
        in.y = 840;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::ShowBottom);
        in.airbuttonVisible = true;
        QCOMPARE(chrome::autoHideStep(in), AutoHide::Nothing);
    }

    // In the window: off at start; turned on, the middle hides 19 controls,
    // the bands show their groups, a move over a child control counts, and
    // turning it off shows the 24 but never showurl.
    void autoHideInTheWindow()
    {
        auto w = openShown();
        QVERIFY(w);
        QCOMPARE(w->galwaysshowbuttons, 1);
        const QList<QWidget *> strips = w->stripControls(Window1::StripButton);
        QCOMPARE(strips.size(), 24);
        QCOMPARE(w->stripControls(Window1::StripHiddenInMiddle).size(), 19);
        QCOMPARE(w->stripControls(Window1::StripTopBand).size(), 10);
        QCOMPARE(w->stripControls(Window1::StripBottomBand).size(), 14);

        const int H = w->Height();
        w->Event_MouseMove(10, H / 2);
        QVERIFY(w->airbutton->isVisible());  // off: nothing moves

        QVERIFY(w->_StuffAlwaysShowButtons_Action());
        QCOMPARE(w->galwaysshowbuttons, 0);
        w->showurl->setVisible(true);
        w->Event_MouseMove(10, H / 2);
        for (QWidget *c : w->stripControls(Window1::StripHiddenInMiddle))
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        QVERIFY(!w->versionnumber->isHidden());

        // A real pointer move over a control in the top band.
        QTest::mouseMove(w->versionnumber, QPoint(5, 5));
        QTRY_VERIFY(!w->findbox->isHidden());
        QVERIFY(w->airbutton->isHidden());
        w->Event_MouseMove(10, H - 10);
        QVERIFY(!w->airbutton->isHidden() && !w->chaptermenu->isHidden());
        QVERIFY(w->fivetabs1->isHidden());  // the book has no tab chapter: no tab button shows

        w->Event_MouseMove(10, H / 2);
        QVERIFY(w->airbutton->isHidden());
        QVERIFY(w->_StuffAlwaysShowButtons_Action());
        QCOMPARE(w->galwaysshowbuttons, 1);
        // All 24 but the tab buttons, which stand for no tab chapter here.
        for (QWidget *c : strips) {
            const auto *b = qobject_cast<BevelButton *>(c);
            QVERIFY2(c->isHidden() == (b && b->standsForNothing()), qPrintable(c->objectName()));
        }
        QVERIFY(w->fivetabs5->isHidden());
        QVERIFY(w->showurl->isHidden());
    }
};

VAXO_TEST_MAIN(TstMenus)
#include "tst_menus.moc"
