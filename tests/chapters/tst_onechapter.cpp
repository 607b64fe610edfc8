// One-chapter mode through the real window: entering shows the chapter of
// the chosen row, edits go back into the chapter shown, leaving joins the
// book again and saves it, byte for byte.

#include "app/bookfile.h"
#include "bookfixture.h"
#include "chapters/onechaptercore.h"
#include "chapters/chaptermodel.h"
#include "convert/bookpreview.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "testenv.h"
#include "window/mainmenubar.h"

#include <QAction>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTextCursor>

#include <future>

namespace {
using bookfixture::typeAfter;

const QString six(6, '\n');
const QString five(5, '\n');

// Rows 1 .. 5: My Book, Chapter One, Chapter Two, A Section, Chapter
// Three; the section is no chapter, so rows run ahead of the chapters.
const QString kBook = " My Book\n\nJane Doe" + six + "Chapter One\n\nFirst text." + six
                      + "Chapter Two\n\nSecond text." + five + "A Section\n\nSection text." + six
                      + "Chapter Three\n\nThird text.\n";
const QStringList kElements{"",
                            " My Book\n\nJane Doe",
                            "Chapter One\n\nFirst text.",
                            "Chapter Two\n\nSecond text." + five + "A Section\n\nSection text.",
                            "Chapter Three\n\nThird text.",
                            ""};

// Rows 1 .. 4: My Book, Chapter One, Two  Words, Chapter Three; every
// chapter longer than the editor shows.
QString paragraphs(const QString &of)
{
    QString t;
    for (int k = 1; k <= 40; ++k)
        t += QStringLiteral("\n\nText of %1, paragraph %2.").arg(of).arg(k);
    return t;
}
const QString kWordsBook = " My Book\n\nJane Doe" + six + "Chapter One" + paragraphs("one") + six + "Two  Words"
                           + paragraphs("two") + six + "Chapter Three" + paragraphs("three") + "\n";

QString g_folder;

QString bookFile()
{
    return g_folder + "/howto-40.qxm";
}


// Selects `from` in the editor and types `to` over it.
void typeOver(Window1 &w, const QString &from, const QString &to)
{
    const qsizetype at = w.TextArea1->text().indexOf(from);
    QVERIFY2(at >= 0, qPrintable(from));
    QTextCursor c(w.TextArea1->document());
    c.setPosition(int(at));
    c.setPosition(int(at + from.size()), QTextCursor::KeepAnchor);
    c.insertText(to);
}

QString edited(const QString &anchor, const QString &text)
{
    QString b = kBook;
    return b.insert(b.indexOf(anchor) + anchor.size(), text);
}

std::unique_ptr<Window1> openBook(const QString &book = kBook)
{
    g_folder = bookfixture::prepare(book);
    return bookfixture::open();
}
}  // namespace

class TstOneChapter : public QObject {
    Q_OBJECT
private slots:
    // Enter the chapter of a row, type, leave, save: the file holds the
    // whole book with the edit, byte for byte. Rows count sections, so the
    // chapter shown is the one that holds the row's section.
    void roundTrip_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("element");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("rowAfter");
        QTest::newRow("chapter row") << 2 << 2 << "First" << 2;
        QTest::newRow("after a five-line-end section") << 5 << 4 << "Third" << 5;
        QTest::newRow("the section's own row") << 4 << 3 << "Section" << 4;
        QTest::newRow("no row chosen (-2)") << -2 << 1 << "Jane" << 1;
        QTest::newRow("row past the chapters") << 99 << 4 << "Third" << 5;
        QTest::newRow("end row") << 6 << 1 << "My Book" << 1;
    }
    void roundTrip()
    {
        QFETCH(int, value);
        QFETCH(int, element);
        QFETCH(QString, anchor);
        QFETCH(int, rowAfter);
        auto w = openBook();
        w->chaptermenu->setMenuValue(value);

        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(w->chapterView().gchapters(), kElements);
        QCOMPARE(w->chapterView().gshownchapter(), element);
        QCOMPARE(w->TextArea1->text(), kElements[element]);  // exactly as stored
        QCOMPARE(w->chaptermenu->rowText(0), chapters::kShowAllRow);
        QCOMPARE(w->Listbox1->cell(0, 0), chapters::kShowAllRow);

        typeAfter(*w, anchor, " EDIT");
        QCOMPARE(w->chapterView().gchapters()[element], w->TextArea1->text());
        QCOMPARE(w->chapterView().gchapters().size(), kElements.size());
        QCOMPARE(w->chapterView().gchapters().last(), QString());

        Notifier::instance().clearLog();
        QVERIFY(w->_StuffShowAllChapters_Action());
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QVERIFY(Notifier::instance().spoken().contains("chapters were changed"));
        const QString book = edited(anchor, " EDIT");
        QCOMPARE(w->editorText(), " " + book.trimmed());
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), book);
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), book);
        QCOMPARE(w->chaptermenu->rowText(0), chapters::kShowOneRow);
        QCOMPARE(w->chaptermenu->menuValue(), rowAfter);
        QCOMPARE(w->chapterView().puttingText(), false);
    }

    // One chapter straight after an edit: the chapters are cut beside the
    // window (no conversion has cut the edited text), the chapter shown
    // holds the edit, and keys typed before it shows go into it, never into
    // the whole book; a way in given up meanwhile leaves the whole book
    // with those keys.
    void keysTypedWhileTheChapterIsCut()
    {
        g_folder = bookfixture::prepare(kBook);
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        w->chaptermenu->setMenuValue(2);
        typeAfter(*w, "First", " EDIT");
        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(w->session().entering());
        QTest::keyClicks(w->TextArea1->shown(), "Typed ");
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(w->TextArea1->text(), "Typed Chapter One\n\nFirst EDIT text.");
        QCOMPARE(w->chapterView().gchapters()[2], w->TextArea1->text());
        QVERIFY(w->_StuffShowAllChapters_Action());
        QCOMPARE(w->editorText().count("Typed"), 1);
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), edited("Jane Doe" + six, "Typed ").replace("First", "First EDIT"));

        // Given up while the chapters are cut: the keys stay in the book.
        typeAfter(*w, "Second", " MORE");
        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(w->session().entering());
        QTest::keyClicks(w->TextArea1->shown(), "Kept");
        QVERIFY(w->_StuffShowAllChapters_Action());
        QVERIFY(!w->session().entering());
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QVERIFY(w->editorText().contains("Kept"));
        QVERIFY(w->editorText().contains("Second MORE text."));
    }

    // Commands among the keys typed while the chapters are cut (Ctrl+Z,
    // Ctrl+B) keep their place: they run in the chapter, in order, once it
    // shows, never on the whole book ahead of the keys; chosen from the
    // menu meanwhile, the editing commands are off.
    void commandsAmongTheKeysWhileTheChapterIsCut()
    {
        g_folder = bookfixture::prepare(kBook);
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        w->chaptermenu->setMenuValue(2);
        typeAfter(*w, "First", " EDIT");
        const QString before = w->editorText();
        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(w->session().entering());
        QAction *bold = MainMenuBar::instance()->actionNamed("stuffbaseball");
        QVERIFY(bold && !bold->isEnabled());
        QWidget *editor = w->TextArea1->shown();
        QTest::keyClicks(editor, "Gone");
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClicks(editor, "Bold ");
        QTest::keyClick(editor, Qt::Key_Left);
        QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
        // Nothing ran on the whole book meanwhile.
        if (w->session().entering())
            QCOMPARE(w->editorText(), before);
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QVERIFY(bold->isEnabled());
        QCOMPARE(w->TextArea1->text(), "*Bold* Chapter One\n\nFirst EDIT text.");
        QVERIFY(w->_StuffShowAllChapters_Action());
        QCOMPARE(w->editorText().count("Bold"), 1);
        QVERIFY(!w->editorText().contains("Gone"));
    }

    // The Edit menu's entries, the toggle row and the toggle item before,
    // during and after a way in that cuts beside the window, in both
    // modes: the cut holds the editing entries off, and the automatic
    // enabling gives them back once it is over, whether the chapter showed
    // or the way in was given up.
    void menusBeforeDuringAndAfterTheCut_data()
    {
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("the chapter shown") << false;
        QTest::newRow("the way in given up") << true;
    }
    void menusBeforeDuringAndAfterTheCut()
    {
        QFETCH(bool, givenUp);
        g_folder = bookfixture::prepare(kBook);
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        const auto state = [&w] {
            // What the menus show as they open.
            w->Event_EnableMenuItems();
            QStringList on;
            for (const char *name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditSelectAll", "EditClear",
                                     "stuffbaseball", "StuffShowOneChapter", "StuffShowAllChapters"}) {
                if (MainMenuBar::instance()->actionNamed(name)->isEnabled())
                    on << name;
            }
            return QStringList{on.join(' '), w->chaptermenu->rowText(0),
                               // Its design text is capitalised.
                               MainMenuBar::instance()->actionNamed("jumper")->text().toLower()};
        };
        const QString editing = "EditUndo EditCut EditCopy EditPaste EditSelectAll EditClear stuffbaseball";
        const QStringList inAll{editing + " StuffShowOneChapter", chapters::kShowOneRow, "jerk to one-chapter"};
        const QStringList inOne{editing + " StuffShowAllChapters", chapters::kShowAllRow, "jerk to all-chapters"};
        const QStringList cutting{"EditCopy EditSelectAll StuffShowAllChapters", chapters::kShowAllRow,
                                  "jerk to all-chapters"};
        w->chaptermenu->setMenuValue(2);
        typeAfter(*w, "First", " EDIT");
        QCOMPARE(state(), inAll);
        QVERIFY(w->_StuffShowOneChapter_Action());
        // The chapters are cut beside the window: nothing has come back yet.
        QVERIFY(w->session().entering());
        QCOMPARE(state(), cutting);
        if (givenUp) {
            QVERIFY(w->_StuffShowAllChapters_Action());
            QCOMPARE(w->chapterView().gallorone(), QString("all"));
            QCOMPARE(state(), inAll);
            QVERIFY(w->_StuffShowOneChapter_Action());
        }
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(state(), inOne);
        QVERIFY(w->_StuffShowAllChapters_Action());
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QCOMPARE(state(), inAll);
    }

    // The mode row while a chapter is shown returns to the whole book and
    // stays there; in whole-book mode it shows element 0, empty.
    void modeRowTwice()
    {
        auto w = openBook();
        w->chaptermenu->setMenuValue(3);
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        typeAfter(*w, "Second", " EDIT");

        w->chaptermenu->chooseRow(0);
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        const QString book = edited("Second", " EDIT");
        QCOMPARE(w->editorText(), " " + book.trimmed());
        QCOMPARE(w->chaptermenu->rowText(0), chapters::kShowOneRow);
        // Back at the chapter shown, once the index of the book saved is in.
        QTRY_COMPARE_WITH_TIMEOUT(w->chaptermenu->menuValue(), 3, testenv::kStateBound);

        w->chaptermenu->chooseRow(0);
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(w->chapterView().gshownchapter(), 0);
        QCOMPARE(w->TextArea1->text(), QString());
        w->chaptermenu->chooseRow(0);
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QCOMPARE(w->editorText(), " " + book.trimmed());

        QVERIFY(bookfixture::save(*w));
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), book);
    }

    // Leaving one-chapter mode after the chapter shown changed, with the
    // conversion of the book saved on the way out arriving late: the
    // chapter menu and the editor go to the chapter as it now stands (the
    // rows of the book saved, not those of the book before).
    void leavingGoesToTheChapterAsEdited_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("caption");
        QTest::newRow("its heading renamed") << "RenamedTwo  Words"
                                             << "RenamedTwo  Words";
        QTest::newRow("a section added at its start") << "New Start\n\nnew text." + five + "Two  Words"
                                                      << "New Start";
    }
    void leavingGoesToTheChapterAsEdited()
    {
        QFETCH(QString, to);
        QFETCH(QString, caption);
        auto w = bookfixture::openShown(kWordsBook);
        w->chaptermenu->setMenuValue(3);
        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gshownchapter(), 3);
        typeOver(*w, "Two  Words", to);

        // The conversion of the book as saved waits until the save has been
        // told (and goes on whatever becomes of the test).
        std::promise<void> gate;
        auto open = gate.get_future().share();
        BookPreview::setMadeHook([open](const QString &text) {
            if (text.contains("Renamed") || text.contains("New Start"))
                open.wait();
        });
        bool released = false;
        const auto release = [&] {
            if (!std::exchange(released, true))
                gate.set_value();
        };
        const auto atEnd = qScopeGuard([&] {
            release();
            BookPreview::setMadeHook({});
        });
        Notifier::instance().clearLog();
        QVERIFY(w->_StuffShowAllChapters_Action());
        QVERIFY(testenv::waitFor([] { return Notifier::instance().spoken().contains("saved"); },
                                 testenv::kStateBound, "the save"));
        QVERIFY(w->session().preview().converting());

        release();
        QVERIFY(bookfixture::savesDone(*w));
        QCOMPARE(w->chaptermenu->rowText(3), caption);
        QCOMPARE(w->chaptermenu->caption(), caption);
        QCOMPARE(w->chaptermenu->menuValue(), 3);
        QCOMPARE(bookfixture::topLine(*w), caption);
    }

    // Text typed into the empty element 0 becomes the book's first part.
    void typedIntoElementZero()
    {
        auto w = openBook();
        w->chaptermenu->chooseRow(0);
        QCOMPARE(w->chapterView().gshownchapter(), 0);
        bookfixture::typeAtEnd(*w, "Prologue\n\nBefore all.");
        QCOMPARE(w->chapterView().gchapters()[0], QString("Prologue\n\nBefore all."));
        w->chaptermenu->chooseRow(0);
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), " Prologue\n\nBefore all." + six + kBook);
        QCOMPARE(w->chaptermenu->menuValue(), 1);
    }

    // Moving about in one-chapter mode loads the chapter of the row, and
    // edits go to the chapter shown, whatever row the menu holds.
    void navigateWhileOneChapterIsShown()
    {
        auto w = openBook();
        w->chaptermenu->setMenuValue(2);
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        w->dochaptermenugoto(5);
        QCOMPARE(w->chapterView().gshownchapter(), 4);
        QCOMPARE(w->TextArea1->text(), " " + kElements[4]);
        QCOMPARE(w->chapterView().gchapters(), kElements);  // loading writes nothing back
        typeAfter(*w, "Third", " EDIT");
        QCOMPARE(w->chapterView().gchapters()[4], " Chapter Three\n\nThird EDIT text.");
        QCOMPARE(w->chapterView().gchapters()[5], QString());

        // The section's row: its chapter, the one that holds it.
        w->dochaptermenugoto(4);
        QCOMPARE(w->chapterView().gshownchapter(), 3);
        QCOMPARE(w->TextArea1->text(), " " + kElements[3]);

        w->_StuffShowAllChapters_Action();
        QString book = edited("Third", " EDIT");
        book.replace(six + "Chapter Three", six + " Chapter Three");  // loaded trimmed, one blank in front
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), book);
    }

    void emptyBook()
    {
        auto w = openBook("");
        QVERIFY(w->chaptermenu->menuValue() < 0);
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gchapters(), QStringList({"", " ", ""}));
        QCOMPARE(w->chapterView().gshownchapter(), 1);
        QCOMPARE(w->TextArea1->text(), QString(" "));
        bookfixture::typeAtEnd(*w, "Hello");
        QCOMPARE(w->chapterView().gchapters(), QStringList({"", " Hello", ""}));
        w->_StuffShowAllChapters_Action();
        QCOMPARE(w->editorText(), QString(" Hello"));
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), QString(" Hello\n"));
    }

    // Leaving compares exactly: nothing changed saves nothing, a change of
    // letter case alone is saved.
    void returnComparesExactly()
    {
        auto w = openBook();
        w->chaptermenu->setMenuValue(2);
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        w->_StuffShowAllChapters_Action();  // the loaded form ends with a line end: saved once
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), kBook);

        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        QVERIFY(QFile::remove(bookFile()));
        Notifier::instance().clearLog();
        w->_StuffShowAllChapters_Action();
        QVERIFY(Notifier::instance().spoken().contains("same"));
        QVERIFY(bookfixture::savesDone(*w));
        QVERIFY(!QFile::exists(bookFile()));

        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        typeOver(*w, "First", "FIRST");
        Notifier::instance().clearLog();
        w->_StuffShowAllChapters_Action();
        QVERIFY(Notifier::instance().spoken().contains("chapters were changed"));
        QString book = kBook;
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), book.replace("First", "FIRST"));
    }

    // Asking for the mode already on does nothing.
    void sameModeDoesNothing()
    {
        auto w = openBook();
        Notifier::instance().clearLog();
        QVERIFY(QFile::remove(bookFile()));
        w->dooneorall("all");
        QCOMPARE(w->editorText(), kBook);
        w->chaptermenu->setMenuValue(2);
        w->dooneorall("one");
        QVERIFY(bookfixture::switched(*w));
        typeAfter(*w, "First", " EDIT");
        const QStringList chapters = w->chapterView().gchapters();
        w->dooneorall("one");
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gchapters(), chapters);
        QCOMPARE(w->TextArea1->text(), chapters[2]);
        QCOMPARE(Notifier::instance().spoken(), QStringList());
        QVERIFY(bookfixture::savesDone(*w));
        QVERIFY(!QFile::exists(bookFile()));
    }

    // A save while one chapter is shown writes the whole book, and its
    // Desktop copy is the page of that whole book, the edit in it (not the
    // page of the text before the edit).
    void saveInOneChapterMode()
    {
        auto w = openBook();
        w->chaptermenu->setMenuValue(5);
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        typeAfter(*w, "Third", " EDIT");
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), edited("Third", " EDIT"));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(w->TextArea1->text(), "Chapter Three\n\nThird EDIT text.");
        QVERIFY(bookfixture::savesDone(*w));
        const QString copy = testenv::readFile(qEnvironmentVariable("HOME") + "/Desktop/howto.html");
        for (const char *words : {"hird EDIT text.", "Chapter One", "Chapter Two", "A Section", "Chapter Three"})
            QVERIFY2(copy.contains(words), words);
    }

    // Closing returns to the whole book first; the return saves the edit,
    // so no question follows.
    void closeInOneChapterMode()
    {
        auto w = openBook();
        w->chaptermenu->setMenuValue(2);
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        typeAfter(*w, "First", " EDIT");
        QVERIFY(w->Event_Close());
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QCOMPARE(w->editorText(), " " + edited("First", " EDIT").trimmed());
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), edited("First", " EDIT"));
        QCOMPARE(Prompts::shown().size(), 0);
        w->timertoquit->setMode(0);
    }

    // Entering one-chapter mode arms the conversion timer (the chapter is
    // loaded into the editor); its first tick finds nothing to convert and
    // switches it off, so the mode does not beep and say "no" every 3 s.
    void oneChapterModeGoesQuiet()
    {
        auto w = openBook();
        w->show();
        w->chaptermenu->setMenuValue(3);
        w->timerconvert->setMode(0);
        QVERIFY(MainMenuBar::instance()->actionNamed("StuffShowOneChapter")->isEnabled());
        MainMenuBar::instance()->actionNamed("StuffShowOneChapter")->trigger();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(w->timerconvert->mode(), 2);
        Notifier::instance().clearLog();

        QVERIFY2(QTest::qWaitFor([] { return Notifier::instance().spoken().contains("no"); }, 60000),
                 "the conversion timer's first tick in one-chapter mode");
        QCOMPARE(w->timerconvert->mode(), 0);
        QCOMPARE(w->timerconvert->period(), 3000);
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
    }

    // The Navigation item goes by the mode: each press goes to the other
    // mode, and its text and what it says follow the mode.
    void jumper()
    {
        auto w = openBook();
        QAction *item = w->findChild<QAction *>("jumper");
        QVERIFY(item);
        w->chaptermenu->setMenuValue(3);
        Notifier::instance().clearLog();
        QVERIFY(w->_jumper_Action());
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(item->text(), QString("jerk to all-chapters"));
        QVERIFY(w->_jumper_Action());
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QCOMPARE(item->text(), QString("jerk to one-chapter"));
        const QStringList spoken = Notifier::instance().spoken();
        QCOMPARE(spoken.value(0), QString("to one-"));
        QVERIFY(spoken.contains("to all-"));

        // Another command changed the mode: the item's text has followed,
        // and the next press leaves that mode.
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(item->text(), QString("jerk to all-chapters"));
        Notifier::instance().clearLog();
        w->_jumper_Action();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QCOMPARE(Notifier::instance().spoken().value(0), QString("to all-"));
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        w->_StuffShowAllChapters_Action();
        QCOMPARE(item->text(), QString("jerk to one-chapter"));
        w->_jumper_Action();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
    }

    // The chapter shows in the chapter's editor in the editor's place, and
    // the book's editor comes back with the very text it laid out. The
    // place is one control: whatever the author changed meanwhile (the
    // edit lock, the view shown) holds for the editor shown after either
    // switch, typing goes to the window's handlers in both, and the editor
    // not shown is never shown.
    void theEditorShownFollowsTheMode()
    {
        auto w = openBook();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        QVERIFY(bookfixture::settled(*w));
        QVERIFY(w->_EditEditText_Action());
        QTRY_VERIFY(w->TextArea1->hasFocus());
        controls::EditorStack *const place = w->TextArea1;
        controls::TextArea *const bookEditor = place->book();
        controls::TextArea *const chapterEditor = place->chapter();
        QTextDocument *const bookText = bookEditor->document();
        QCOMPARE(w->findChildren<QWidget *>("TextArea1").size(), 1);
        QCOMPARE(place->shown(), bookEditor);
        const auto shownAlone = [&](controls::TextArea *shown) {
            return place->shown() == shown && shown->isVisibleTo(place)
                   && !(shown == bookEditor ? chapterEditor : bookEditor)->isVisibleTo(place);
        };

        w->chaptermenu->setMenuValue(2);
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->TextArea1, place);
        QVERIFY(shownAlone(chapterEditor));
        QCOMPARE(chapterEditor->geometry(), place->rect());
        QTRY_VERIFY(chapterEditor->hasFocus());
        QVERIFY(!chapterEditor->isReadOnly());
        QCOMPARE(controls::backColor(chapterEditor), QColor(252, 252, 252));
        // The window's layout places the editor shown.
        const QRect placed = place->geometry();
        w->resize(w->width() + 120, w->height() + 60);
        QTRY_VERIFY(place->geometry() != placed);
        QCOMPARE(chapterEditor->geometry(), place->rect());
        QTest::keyClicks(chapterEditor, "Z");
        QCOMPARE(w->chapterView().gchapters()[2], "ZChapter One\n\nFirst text.");
        // Locked and out of sight before the way back.
        w->_EditEditText_Action();
        QVERIFY(chapterEditor->isReadOnly() && bookEditor->isReadOnly());
        w->dotabshtml();
        QVERIFY(place->isHidden());

        w->_StuffShowAllChapters_Action();
        QVERIFY(shownAlone(bookEditor));
        QCOMPARE(w->TextArea1->document(), bookText);
        QCOMPARE(bookEditor->geometry(), place->rect());
        QCOMPARE(w->editorText(), w->chapterView().gwhole());
        QVERIFY(w->chapterView().gwhole().contains("Jane Doe" + six + "ZChapter One\n\nFirst text."));
        QVERIFY(bookEditor->isReadOnly());
        QVERIFY(place->isHidden());
        w->dotabstext();
        QVERIFY(!place->isHidden());
        QVERIFY(shownAlone(bookEditor));
        // Unlocked again: the book's editor takes the keys, and its
        // changes start the conversion's wait.
        QVERIFY(w->_EditEditText_Action());
        QTRY_VERIFY(bookEditor->hasFocus());
        w->timerconvert->setMode(0);
        QTest::keyClicks(bookEditor, "Y");
        QCOMPARE(w->timerconvert->mode(), 2);
        QVERIFY(bookfixture::savesDone(*w));
    }

    // What is set for the editor, set once on its place, holds for both
    // editors, whichever shows: font and text size, colours, line spacing,
    // line end, edit lock, tab handling and wrapping; nothing is copied
    // at a switch.
    void settingsReachBothEditors()
    {
        auto w = openBook();
        QVERIFY(bookfixture::converted(*w));
        controls::EditorStack *const place = w->TextArea1;
        w->chaptermenu->setMenuValue(2);
        w->_StuffShowOneChapter_Action();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(place->shown(), place->chapter());
        controls::setTextSize(place, 23);
        controls::setBackColor(place, QColor(1, 2, 3));
        controls::setTextColor(place, QColor(4, 5, 6));
        place->setLineSpacing(2.0);
        place->setLineEnd("\r");
        place->setReadOnly(false);
        place->setAcceptTabs(true);
        for (int way = 0; way < 2; ++way) {
            for (controls::TextArea *e : {place->book(), place->chapter()}) {
                QCOMPARE(e->font().pixelSize(), 23);
                QCOMPARE(e->palette().color(QPalette::Base), QColor(1, 2, 3));
                QCOMPARE(e->palette().color(QPalette::Text), QColor(4, 5, 6));
                QCOMPARE(e->lineSpacing(), 2.0);
                QCOMPARE(e->lineEnd(), QString("\r"));
                QVERIFY(!e->isReadOnly());
                QVERIFY(!e->tabChangesFocus());
                QCOMPARE(e->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            }
            place->setLineEnd("\n");
            w->_StuffShowAllChapters_Action();
            QCOMPARE(place->shown(), place->book());
            place->setLineEnd("\r");
        }
    }

    // Keys typed in the chapter (as it is cut, or once it shows), then the
    // whole book back through the menu at once (also while the chapter is
    // still being cut) or after a pause in typing, and a pause after the
    // way back, in a seeded order: each time the book's editor holds the
    // whole book with the keys, its own document edited in place, equal to
    // the join; given up while the chapter is cut, the keys stay in the
    // book where its caret was. The book file ends as the last join.
    void theWholeBookBackWithTheKeys()
    {
        g_folder = bookfixture::prepare(kWordsBook);
        auto w = bookfixture::openForTyping();
        QVERIFY(w);
        QAction *const showOne = MainMenuBar::instance()->actionNamed("StuffShowOneChapter");
        QAction *const showAll = MainMenuBar::instance()->actionNamed("StuffShowAllChapters");
        QTextDocument *const bookDocument = w->TextArea1->book()->document();
        QRandomGenerator random(20261217);
        int gaveUp = 0, shown = 0;
        QStringList typed;
        for (int round = 0; round < 24; ++round) {
            const QString keys = QStringLiteral("K%1 ").arg(round);
            const int keysWhen = int(random.bounded(3));  // at once, once shown, none
            const int backWhen = int(random.bounded(3));  // at once, after a pause, then a pause
            // An edit of the whole book first (always before a way back
            // at once): its chapters are then cut beside the window.
            if (backWhen == 0 || random.bounded(2))
                QTest::keyClicks(w->TextArea1->shown(), "e");
            const QString before = w->editorText();
            const int caret = w->TextArea1->textCursor().position();
            w->chaptermenu->setMenuValue(1 + int(random.bounded(4)));
            QVERIFY(showOne->isEnabled());
            showOne->trigger();
            if (keysWhen != 2)
                typed << keys;
            if (keysWhen == 0)
                QTest::keyClicks(w->TextArea1->shown(), keys);
            if (backWhen != 0 || keysWhen == 1)
                QVERIFY(bookfixture::switched(*w));
            if (keysWhen == 1)
                QTest::keyClicks(w->TextArea1->shown(), keys);
            if (backWhen == 1)
                w->timerconvert_Action(w->timerconvert);
            const bool cutting = w->session().entering();
            const int element = w->chapterView().gshownchapter();
            QVERIFY(showAll->isEnabled());
            showAll->trigger();
            if (backWhen == 2)
                w->timerconvert_Action(w->timerconvert);
            QCOMPARE(w->chapterView().gallorone(), QString("all"));
            QVERIFY(!w->session().entering());
            QCOMPARE(w->TextArea1->shown(), w->TextArea1->book());
            QCOMPARE(w->TextArea1->document(), bookDocument);
            QString expected = before;
            if (cutting) {
                ++gaveUp;
                if (keysWhen == 0)
                    expected.insert(caret, keys);
            } else {
                ++shown;
                QStringList chapters = onechapter::splitBook(before, "\n");
                if (keysWhen != 2)
                    chapters[element].prepend(keys);
                expected = onechapter::joinBook(chapters, "\n");
                QCOMPARE(w->chapterView().gwhole(), expected);
            }
            QCOMPARE(w->editorText(), expected);
            QCOMPARE(bookDocument->toRawText().replace(QChar::ParagraphSeparator, u'\n'), expected);
            QVERIFY(showOne->isEnabled() && !showAll->isEnabled());
            QVERIFY(bookfixture::savesDone(*w));
        }
        QVERIFY(gaveUp > 0 && shown > 0);
        QVERIFY(bookfixture::save(*w));
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), bookfile::bookFileContent(w->editorText(), "\n"));
        for (const QString &keys : typed)
            QVERIFY2(w->editorText().contains(keys), qPrintable(keys));
    }

    // Real keys: after Organization > Show One-Chapter the first Ctrl+J
    // goes back to the whole book.
    void jumperKeyAfterShowOneChapter()
    {
        auto w = openBook();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        QVERIFY(bookfixture::settled(*w));
        w->chaptermenu->setMenuValue(3);
        MainMenuBar::instance()->actionNamed("StuffShowOneChapter")->trigger();
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        Notifier::instance().clearLog();

        QTest::keyClick(w.get(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(w->chapterView().gallorone(), QString("all"));
        QCOMPARE(Notifier::instance().spoken().value(0), QString("to all-"));
        QCOMPARE(MainMenuBar::instance()->actionNamed("jumper")->text(), QString("jerk to one-chapter"));
        QTest::keyClick(w.get(), Qt::Key_J, Qt::ControlModifier);
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
    }
};

VAXO_TEST_MAIN(TstOneChapter)
#include "tst_onechapter.moc"
