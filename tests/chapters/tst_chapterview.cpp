// The editor's mode as one value: its steps (the way in, the cut given up,
// the chapter shown, the way back, a close during each) and what the menus
// enable in each, as a table over the pure steps and through the real
// window.

#include "bookfixture.h"
#include "chapters/chaptermode.h"
#include "chapters/chaptermodel.h"
#include "kits/prompts.h"
#include "testenv.h"
#include "window/mainmenubar.h"

#include <QAction>
#include <QSignalSpy>

using chaptermode::Event;
using chaptermode::Mode;

Q_DECLARE_METATYPE(chaptermode::Mode)
Q_DECLARE_METATYPE(chaptermode::Event)

namespace {
using bookfixture::typeAfter;

const QString six(6, '\n');
const QString kBook = " My Book\n\nJane Doe" + six + "Chapter One\n\nFirst text." + six
                      + "Chapter Two\n\nSecond text." + six + "Chapter Three\n\nThird text.\n";

QString nameOf(Mode m)
{
    switch (m) {
    case Mode::WholeBook:
        return "whole";
    case Mode::OnTheWayIn:
        return "in";
    case Mode::OneChapter:
        return "one";
    case Mode::OnTheWayBack:
        return "back";
    }
    return "?";
}

// The entries of the enabling pass that tell the modes apart, those it
// turns on, in this order.
const char *const kTold[] = {"StuffShowOneChapter", "StuffShowAllChapters", "EditUndo", "stuffbaseball",
                             "Chapterschapterstab1", "NavigationPrev"};

QString enabledOf(const QList<chaptermode::Enabling> &pass)
{
    QStringList on;
    for (const char *name : kTold) {
        // The last the pass says of an entry holds; one it does not name
        // keeps the automatic enabling (on, for these).
        bool enabled = std::string_view(name) != "StuffShowOneChapter" && std::string_view(name) != "StuffShowAllChapters";
        for (const chaptermode::Enabling &e : pass) {
            if (e.item == QLatin1String(name))
                enabled = e.enabled;
        }
        if (enabled)
            on << name;
    }
    return on.join(' ');
}

}  // namespace

class TstChapterView : public QObject {
    Q_OBJECT
private slots:
    // Every step from every mode.
    void steps_data()
    {
        QTest::addColumn<Mode>("from");
        QTest::addColumn<Event>("event");
        QTest::addColumn<Mode>("to");
        const struct {
            const char *name;
            Mode from;
            Event event;
            Mode to;
        } rows[] = {
            {"whole: way in", Mode::WholeBook, Event::WayIn, Mode::OnTheWayIn},
            {"whole: a chapter shown changes nothing", Mode::WholeBook, Event::ChapterShown, Mode::WholeBook},
            {"whole: given up changes nothing", Mode::WholeBook, Event::GiveUp, Mode::WholeBook},
            {"whole: way back changes nothing", Mode::WholeBook, Event::WayBack, Mode::WholeBook},
            {"whole: saved way back changes nothing", Mode::WholeBook, Event::WayBackSaved, Mode::WholeBook},
            {"whole: positioned changes nothing", Mode::WholeBook, Event::Positioned, Mode::WholeBook},
            {"in: asked again", Mode::OnTheWayIn, Event::WayIn, Mode::OnTheWayIn},
            {"in: the chapter shows", Mode::OnTheWayIn, Event::ChapterShown, Mode::OneChapter},
            {"in: the cut given up", Mode::OnTheWayIn, Event::GiveUp, Mode::WholeBook},
            {"in: no way back before the chapter", Mode::OnTheWayIn, Event::WayBack, Mode::OnTheWayIn},
            {"in: a late positioning changes nothing", Mode::OnTheWayIn, Event::Positioned, Mode::OnTheWayIn},
            {"one: asked again", Mode::OneChapter, Event::WayIn, Mode::OneChapter},
            {"one: nothing to give up", Mode::OneChapter, Event::GiveUp, Mode::OneChapter},
            {"one: way back unchanged", Mode::OneChapter, Event::WayBack, Mode::WholeBook},
            {"one: way back saved", Mode::OneChapter, Event::WayBackSaved, Mode::OnTheWayBack},
            {"one: a late positioning changes nothing", Mode::OneChapter, Event::Positioned, Mode::OneChapter},
            {"back: positioned", Mode::OnTheWayBack, Event::Positioned, Mode::WholeBook},
            {"back: way in again before the positioning", Mode::OnTheWayBack, Event::WayIn, Mode::OnTheWayIn},
            {"back: nothing to leave", Mode::OnTheWayBack, Event::WayBack, Mode::OnTheWayBack},
            {"back: nothing to give up", Mode::OnTheWayBack, Event::GiveUp, Mode::OnTheWayBack},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.from << r.event << r.to;
    }
    void steps()
    {
        QFETCH(Mode, from);
        QFETCH(Event, event);
        QFETCH(Mode, to);
        QCOMPARE(nameOf(chaptermode::next(from, event)), nameOf(to));
    }

    // What each mode enables, with the sorter shown and not.
    void enabling_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("sorter");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("toggleRow");
        QTest::addColumn<QString>("jumper");
        const QString editing = "EditUndo stuffbaseball Chapterschapterstab1 NavigationPrev";
        QTest::newRow("whole") << Mode::WholeBook << false << "StuffShowOneChapter " + editing << chapters::kShowOneRow
                               << "jerk to one-chapter";
        QTest::newRow("on the way in: the editing entries wait")
            << Mode::OnTheWayIn << false << "StuffShowAllChapters Chapterschapterstab1 NavigationPrev"
            << chapters::kShowAllRow << "jerk to all-chapters";
        QTest::newRow("one") << Mode::OneChapter << false << "StuffShowAllChapters " + editing << chapters::kShowAllRow
                             << "jerk to all-chapters";
        QTest::newRow("on the way back: as the whole book")
            << Mode::OnTheWayBack << false << "StuffShowOneChapter " + editing << chapters::kShowOneRow
            << "jerk to one-chapter";
        QTest::newRow("whole, the sorter shown") << Mode::WholeBook << true << "EditUndo" << chapters::kShowOneRow
                                                 << "jerk to one-chapter";
        QTest::newRow("one, the sorter shown") << Mode::OneChapter << true << "EditUndo" << chapters::kShowAllRow
                                               << "jerk to all-chapters";
        QTest::newRow("on the way in, the sorter shown") << Mode::OnTheWayIn << true << "" << chapters::kShowAllRow
                                                         << "jerk to all-chapters";
    }
    void enabling()
    {
        QFETCH(Mode, mode);
        QFETCH(bool, sorter);
        QFETCH(QString, enabled);
        QFETCH(QString, toggleRow);
        QFETCH(QString, jumper);
        QCOMPARE(enabledOf(chaptermode::menuEnabling(mode, sorter)), enabled);
        QCOMPARE(chaptermode::toggleRow(mode), toggleRow);
        QCOMPARE(chaptermode::jumperText(mode), jumper);
    }

    // The steps through the real window, each row a sequence of the
    // author's commands: the modes it passes through, the mode it stands
    // in at once and at rest (the saves and the index of the book saved
    // in), and what the menus, the toggle row and the toggle item show
    // there.
    void throughTheWindow_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("passed");
        QTest::addColumn<QString>("atRest");
        const auto row = [](const char *name, const QStringList &commands, const char *now, const char *passed,
                            const char *atRest) { QTest::newRow(name) << commands << now << passed << atRest; };
        // "type": an edit of the whole book (the next way in cuts beside
        // the window); "rest": the saves and the index of the book saved in.
        row("way in beside the window", {"type", "in"}, "in", "in one", "one");
        row("way in at once (the load's chapters)", {"in"}, "one", "one", "one");
        row("the cut given up", {"type", "in", "all"}, "whole", "in whole", "whole");
        row("a close during the cut", {"type", "in", "close"}, "whole", "in whole", "whole");
        row("the chapter shown", {"type", "in", "shown"}, "one", "in one", "one");
        row("way back after an edit", {"type", "in", "shown", "edit", "all"}, "back", "in one back whole", "whole");
        row("way back, the first after the load", {"in", "shown", "all"}, "back", "one back whole", "whole");
        row("way back unchanged", {"in", "shown", "all", "rest", "in", "shown", "all"}, "whole",
            "one back whole one whole", "whole");
        // Once the end has begun no index comes: the positioning waits on.
        row("a close in the chapter after an edit", {"type", "in", "shown", "edit", "close"}, "back", "in one back",
            "back");
        row("a close in the chapter unchanged", {"in", "shown", "all", "rest", "in", "shown", "close"}, "whole",
            "one back whole one whole", "whole");
        row("a close on the way back", {"type", "in", "shown", "edit", "all", "close"}, "back", "in one back", "back");
        row("way in again on the way back", {"type", "in", "shown", "edit", "all", "type", "in"}, "in",
            "in one back in one", "one");
    }
    void throughTheWindow()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, now);
        QFETCH(QString, passed);
        QFETCH(QString, atRest);
        bookfixture::prepare(kBook);
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        ChapterView &view = w->chapterView();
        QCOMPARE(nameOf(view.mode()), QString("whole"));
        QCOMPARE(view.puttingText(), false);
        QStringList modes;
        connect(&view, &ChapterView::modeChanged, this, [&modes](Mode m) { modes << nameOf(m); });
        w->chaptermenu->setMenuValue(2);
        Prompts::clear();
        // The saves and the index of the book saved in (`mode`: the mode
        // expected then).
        const auto atRestNow = [&](const QString &mode) {
            return QTest::qWaitFor(
                [&] { return nameOf(view.mode()) == mode && !w->session().entering() && bookfixture::savesDone(*w); },
                60000);
        };
        for (const QString &command : commands) {
            if (command == "type") {
                typeAfter(*w, "Second", " MORE");
            } else if (command == "in") {
                QVERIFY(w->_StuffShowOneChapter_Action());
            } else if (command == "shown") {
                QVERIFY(bookfixture::switched(*w));
            } else if (command == "edit") {
                typeAfter(*w, "First", " EDIT");
            } else if (command == "all") {
                QVERIFY(w->_StuffShowAllChapters_Action());
            } else if (command == "rest") {
                QVERIFY(atRestNow("whole"));
            } else if (command == "close") {
                Prompts::scriptAnswer(1);  // do not save, when asked
                QVERIFY(w->Event_Close());
                w->timertoquit->setMode(0);
            }
        }
        QCOMPARE(nameOf(view.mode()), now);
        const auto shows = [&w, &view] {
            w->Event_EnableMenuItems();
            QStringList on;
            for (const char *name : kTold) {
                if (MainMenuBar::instance()->actionNamed(name)->isEnabled())
                    on << name;
            }
            QCOMPARE(on.join(' '), enabledOf(view.menuEnabling()));
            QCOMPARE(w->chaptermenu->rowText(0), chaptermode::toggleRow(view.mode()));
            QCOMPARE(MainMenuBar::instance()->actionNamed("jumper")->text(), chaptermode::jumperText(view.mode()));
            // The mode and the session's agree.
            QCOMPARE(view.oneChapterShown(), view.mode() == Mode::OneChapter);
            QCOMPARE(w->session().entering(), view.mode() == Mode::OnTheWayIn);
        };
        shows();
        QVERIFY2(atRestNow(atRest), qPrintable(nameOf(view.mode())));
        QCOMPARE(modes.join(' '), passed);
        shows();
        QCOMPARE(view.puttingText(), false);
        // Nothing of the author's was lost on the way.
        const QString text = w->chapterView().gallorone() == u"one" ? w->session().bookText() : w->editorText();
        if (commands.contains("type"))
            QVERIFY2(text.contains("Second MORE"), qPrintable(text));
        if (commands.contains("edit"))
            QVERIFY2(text.contains("First EDIT text."), qPrintable(text));
        Prompts::clear();
    }

    // An index that comes while one chapter shows (the conversion of a save
    // asked for before the way in, delivered after it) brings rows made
    // for the whole book: the toggle row keeps the mode's text.
    void aLateIndexKeepsTheToggleRow()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->chaptermenu->setMenuValue(2);
        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(bookfixture::switched(*w));
        const QString whole = w->session().bookText();
        w->showIndex(chapters::indexBook(whole, w->geol), whole);
        QCOMPARE(w->chaptermenu->rowText(0), chapters::kShowAllRow);
        QCOMPARE(w->Listbox1->cell(0, 0), chapters::kShowAllRow);
        QCOMPARE(w->chaptermenu->rowText(2), QString("Chapter One"));
        QVERIFY(w->_StuffShowAllChapters_Action());
        QCOMPARE(w->chaptermenu->rowText(0), chapters::kShowOneRow);
    }
};

VAXO_TEST_MAIN(TstChapterView)
#include "tst_chapterview.moc"
