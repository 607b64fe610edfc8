// The book's session without a window: what each of its steps says and
// asks for, what a save writes and asks for after it, what a pause in
// typing hands over in both modes, one-chapter mode's way in and back, and
// which book an Output takes.

#include "app/bookfile.h"
#include "app/booksession.h"
#include "kits/modetimer.h"
#include "kits/pagetemplate.h"
#include "kits/windowthread.h"
#include "testbooks.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>

namespace {
const QString six = testbooks::six;

// A session over a book in a working folder of the temporary home, with
// an "editor" that is a string.
struct Book {
    QString folder = qEnvironmentVariable("HOME") + "/Desktop/vaxo-folder";
    QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
    QString editor;   // what the editor shown holds
    // The preview's thread and timers (it shows its pages nowhere).
    WindowThread thread;
    ModeTimer handOver{"timerghallload", 0, 100};
    ModeTimer crossCheck{"timerghall", 0, 3000};
    std::unique_ptr<BookSession> session;
    // What the session says and asks for, in order: its words, "(beep)",
    // a save's words, "(converting)" as a conversion begins and "(tick
    // quiet)" or "(tick)" as a pause in typing ends.
    QStringList steps;
    int converts = 0;  // conversions begun

    explicit Book(const QString &text)
        : editor(text)
    {
        QDir(folder).removeRecursively();
        QDir(desktop).removeRecursively();
        QDir().mkpath(folder);
        testenv::writeFile(folder + "/howto-40.qxm", text);
        BookSession::Host h;
        h.editorText = [this] { return editor; };
        h.places = [this] {
            return BookSession::BookPlaces{folder.isEmpty() ? FolderItem() : FolderItem(folder), {}, "howto", "v0.40"};
        };
        h.pageTemplate = [] { return pageTemplateText(); };
        session = std::make_unique<BookSession>(h, [this] {
            BookPreview::Parts parts;
            parts.handOverTimer = &handOver;
            parts.crossCheckTimer = &crossCheck;
            parts.thread = &thread;
            parts.renderInput = [](const QString &t) {
                render::Input in;
                in.text = t;
                in.pageTemplate = pageTemplateText();
                return in;
            };
            return parts;
        });
        BookSession *s = session.get();
        QObject::connect(s, &BookSession::said, s, [this](const QString &word) { steps << word; });
        QObject::connect(s, &BookSession::beeped, s, [this] { steps << "(beep)"; });
        QObject::connect(s, &BookSession::saveShown, s,
                         [this](const BookSession::AfterSave &plan) { steps << plan.words; });
        QObject::connect(s, &BookSession::converting, s, [this] {
            steps << "(converting)";
            ++converts;
        });
        QObject::connect(s, &BookSession::tickEnded, s,
                         [this](const BookSession::Tick &t) { steps << (t.quiet ? "(tick quiet)" : "(tick)"); });
        const BookFile::Loaded loaded = session->file().load(folder + "/howto-40.qxm");
        session->file().setSavedText(loaded.text);
        const bookfile::LoadedBook book = bookfile::loadBook(loaded.text, "\n");
        session->loaded(book.chapters, book.whole);
    }
    // The load's refresh and conversion, as start-up runs them.
    void started()
    {
        session->refresh(BookSession::Refresh::Load);
        session->finishConversion();
        session->convert();
        steps.clear();
        converts = 0;
    }
    // One chapter shown (once its chapters are cut beside the window).
    bool enter(int chapter)
    {
        bool shown = false;
        if (!session->enterOneChapter(editor, [chapter](const QList<int> &, int) { return chapter; },
                                      [&shown](int, const QString &) { shown = true; }))
            return false;
        return testenv::waitFor([&] { return shown; }, testenv::kStateBound, "the chapter shown");
    }
    // Waits for the step `last` (the render's hand-over and cross-check
    // beep later on their own).
    bool waitForStep(const QString &last)
    {
        return testenv::waitFor([&] { return steps.contains(last); }, testenv::kProgramBound, qPrintable(last));
    }
    QString bookFile() const { return testenv::readFile(folder + "/howto-40.qxm"); }
    // The recovery copy an end signal would write now from what was handed
    // over (empty: none written).
    // What an end signal leaves of the text handed over: its own copy, or,
    // where the pause's copy holds that text already (the signal's keep
    // then writes nothing; the pause's worker may come first), that copy.
    QString keptByASignal()
    {
        RecoveryCopies &copies = session->file().copies();
        QString path = copies.keepHandedOver();
        if (path.isEmpty()) {
            copies.waitForPauseCopies();
            path = copies.pauseCopy();
        }
        return path.isEmpty() ? QString() : testenv::readFile(path);
    }
};

const QString kBook = testbooks::kSaved;
}  // namespace

class TstBookSession : public QObject {
    Q_OBJECT
private slots:
    // What each step of the session says and asks for, in order, without a
    // window: a pause in typing after an edit converts it and then finds
    // it converted; a pause with nothing new, with a blank text, with a
    // text of one line, with one chapter shown (quiet: the previews stay);
    // a save converts the text saved; one chapter in and back says
    // nothing of its own.
    void stepsAndTheirWords_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("said");
        const QString beep = "(beep)";
        QTest::newRow("a pause after an edit")
            << "pause edited"
            << QStringList{"timer convert", beep, beep, beep, "(converting)", beep, "same as last convert", "(tick)"};
        QTest::newRow("a pause with nothing new")
            << "pause" << QStringList{"timer convert", beep, "same as last convert", "(tick)"};
        QTest::newRow("a pause with a blank text") << "pause blank" << QStringList{beep, "no text", "(tick)"};
        QTest::newRow("a pause with one line")
            << "pause line"
            << QStringList{"timer convert", beep, "not enough chapters", beep, "not enough chapters", "(tick)"};
        QTest::newRow("a pause with one chapter shown")
            << "pause one" << QStringList{"no", beep, "no", "(tick quiet)"};
        QTest::newRow("a save after an edit")
            << "save" << QStringList{"saved", beep, beep, beep, "(converting)", beep, "same as last convert"};
        QTest::newRow("one chapter in and back") << "one" << QStringList{};
    }
    void stepsAndTheirWords()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, said);
        Book b(kBook);
        b.started();
        if (step == "pause edited") {
            b.editor = kBook + "Typed.\n";
        } else if (step == "pause blank") {
            b.editor = "  \n";
        } else if (step == "pause line") {
            b.editor = "One line only";
        } else if (step == "pause one") {
            QVERIFY(b.enter(3));
            b.session->chapterEdited(" Chapter 2\n\nTyped in it.");
            b.steps.clear();
        }
        if (step.startsWith("pause")) {
            b.session->tick();
            QVERIFY(b.waitForStep(said.last()));
        } else if (step == "save") {
            b.editor = kBook + "Saved.\n";
            b.session->save();
            QVERIFY(b.waitForStep(said.last()));
        } else if (step == "one") {
            QVERIFY(b.enter(2));
            b.session->chapterEdited("Chapter 1\n\nIt began anew.");
            QVERIFY(b.session->leaveOneChapter().changed);
        }
        QCOMPARE(b.steps.mid(0, std::max<qsizetype>(said.size(), b.steps.indexOf(said.value(said.size() - 1)) + 1)),
                 said);
    }

    // A save writes the whole book, tells its words, then refreshes the
    // index and converts the text saved, and writes the Desktop copy of
    // that text's page; a save with no working folder is refused in words
    // and writes nothing.
    void aSavesPlan()
    {
        Book b(kBook);
        QSignalSpy shown(b.session.get(), &BookSession::saveShown);
        b.editor = kBook + "Added.\n";
        bool saved = false;
        b.session->save([&](bool ok) { saved = ok; });
        QVERIFY(testenv::waitFor([&] { return shown.size() == 1; }, testenv::kStateBound, "the save's write"));
        const auto plan = shown.at(0).at(0).value<BookSession::AfterSave>();
        QCOMPARE(plan.words, QStringList{"saved"});
        QVERIFY(plan.messages.isEmpty());
        QVERIFY(saved);
        QVERIFY(b.bookFile().contains("Added."));
        QCOMPARE(b.converts, 1);
        QCOMPARE(b.session->glasts(), b.editor);
        QVERIFY(testenv::waitFor([&] { return testenv::readFile(b.desktop + "/howto.html").contains("Added."); },
                                 testenv::kStateBound, "the Desktop copy's text"));

        Book none(kBook);
        none.folder.clear();
        QSignalSpy refused(none.session.get(), &BookSession::saveShown);
        none.session->save([&](bool ok) { saved = ok; });
        QCOMPARE(refused.size(), 1);
        const auto told = refused.at(0).at(0).value<BookSession::AfterSave>();
        QCOMPARE(told.words, QStringList{"gvaffis is nil"});
        QCOMPARE(none.converts, 0);
        QVERIFY(!saved);
    }

    // A pause in typing hands over the whole book as a save would write
    // it: the editor's text, or with one chapter shown the chapters with
    // its edit joined in.
    void theTickHandsOverTheWholeBook()
    {
        Book b(kBook);
        b.editor = kBook + "Typed in the book.\n";
        b.session->tick();
        QCOMPARE(b.keptByASignal(), " " + b.editor.trimmed() + "\n");

        Book c(kBook);
        QVERIFY(c.enter(3));
        QCOMPARE(c.session->gshownchapter(), 3);
        QVERIFY(c.session->oneChapter());
        c.editor = "Chapter 2 typed in";
        c.session->chapterEdited(c.editor);
        c.session->tick();
        const QString kept = c.keptByASignal();
        QVERIFY2(kept.startsWith(" My Book\n\nJane Doe" + six + "Chapter 1") && kept.contains("Chapter 2 typed in"),
                 qPrintable(kept));
        QCOMPARE(kept, c.session->bookText().trimmed().prepend(' ') + "\n");
    }

    // One-chapter mode: in and back without an edit is no change (once the
    // loaded form's final line end is gone: the first way back saves
    // that); in, an edit, back: the join holds the edit and is a change.
    // The way in cuts the chapters beside the window; a second way in
    // meanwhile, or in one-chapter mode, is refused; one given up leaves
    // the mode as it was; a text changed while the chapters are cut is cut
    // again (the chapter shown holds the change).
    void oneChapterInAndBack()
    {
        Book b(kBook);
        QCOMPARE(b.session->gallorone(), QString("all"));
        bool shown = false;
        QVERIFY(b.session->enterOneChapter(kBook, [](const QList<int> &, int last) { return last; },
                                           [&](int, const QString &) { shown = true; }));
        QVERIFY(b.session->entering());
        QVERIFY(!b.session->enterOneChapter(kBook, [](const QList<int> &, int) { return 1; }, {}));
        QVERIFY(testenv::waitFor([&] { return shown; }, testenv::kStateBound, "the chapter shown"));
        QCOMPARE(b.session->gshownchapter(), 3);
        QVERIFY(!b.enter(1));
        QCOMPARE(b.session->gallorone(), QString("one"));
        BookSession::Left left = b.session->leaveOneChapter();
        QVERIFY(left.left && left.changed);
        QCOMPARE(b.session->gwhole(), kBook.trimmed().prepend(' '));
        QVERIFY(b.enter(3));
        left = b.session->leaveOneChapter();
        QVERIFY(left.left && !left.changed);
        QCOMPARE(left.shown, 3);
        QCOMPARE(b.session->gshownchapter(), -1);

        QVERIFY(b.enter(2));
        b.session->chapterEdited("Chapter 1\n\nIt began anew.");
        left = b.session->leaveOneChapter();
        QVERIFY(left.left && left.changed);
        QVERIFY(b.session->gwhole().contains("It began anew." + six + "Chapter 2"));
        QVERIFY(!b.session->leaveOneChapter().left);

        Book c(kBook);
        QVERIFY(c.session->enterOneChapter(kBook, [](const QList<int> &, int) { return 2; }, {}));
        c.session->cancelEntering();
        QVERIFY(!c.session->entering());
        QCOMPARE(c.session->gallorone(), QString("all"));

        Book d(kBook);
        shown = false;
        QVERIFY(d.session->enterOneChapter(kBook, [](const QList<int> &, int) { return 2; },
                                           [&](int, const QString &) { shown = true; }));
        d.editor = QString(kBook).replace("It began.", "It began at once.");
        QVERIFY(testenv::waitFor([&] { return shown; }, testenv::kStateBound, "the chapter shown"));
        QVERIFY2(d.session->gchapters()[2].contains("It began at once."), qPrintable(d.session->gchapters()[2]));
    }

    // The window goes while a conversion is under way: nothing of it is
    // delivered (no index, page or tick's end reaches a window that goes),
    // and a save's Desktop copy, asked for before or after the save was
    // told, still holds the page of the text saved.
    void closingDropsTheConversions_data()
    {
        QTest::addColumn<bool>("toldFirst");
        QTest::newRow("closed while the save writes") << false;
        QTest::newRow("closed once the save was told") << true;
    }
    void closingDropsTheConversions()
    {
        QFETCH(bool, toldFirst);
        // The pause's conversion is held on its worker until the window has
        // gone (the hook goes after the session, which waits for it).
        QSemaphore gate;
        std::atomic<bool> hold{false};
        BookPreview::setMadeHook([&](const QString &) {
            if (hold.exchange(false))
                gate.acquire();
        });
        const auto unhook = qScopeGuard([&] {
            gate.release();
            BookPreview::setMadeHook({});
        });
        Book b(kBook);
        b.started();
        QSignalSpy delivered(b.session.get(), &BookSession::delivered);
        QSignalSpy indexed(b.session.get(), &BookSession::indexed);
        hold = true;
        b.editor = kBook + "Typed before closing.\n";
        b.session->tick();
        QVERIFY(b.session->preview().converting());
        b.session->save();
        if (toldFirst)
            QVERIFY(b.waitForStep("saved"));
        b.session->close();
        gate.release();
        QVERIFY(b.steps.contains("saved"));
        QVERIFY(b.bookFile().contains("Typed before closing."));
        QVERIFY(testenv::waitFor([&] { return !b.session->file().busy(); }, testenv::kProgramBound, "the Desktop copy"));
        QVERIFY(testenv::readFile(b.desktop + "/howto.html").contains("Typed before closing."));
        QCOMPARE(delivered.size(), 0);
        QCOMPARE(indexed.size(), 0);
        QVERIFY(!b.steps.contains("(tick)"));
        QVERIFY(!b.session->preview().converting());
    }

    // An Output takes the book of the text at the command: with one
    // chapter shown the whole book with the chapter's edit, converted for
    // the run alone; else the editor's text, converted first when no
    // conversion has taken it. A run stopped while it waits tells nothing.
    void anOutputsBook()
    {
        const auto command = [](const Book &b) {
            BookSession::OutputCommand c;
            c.in.runName = "vaxo--run";
            c.in.text = b.editor;
            c.in.desktop = b.desktop;
            c.in.name = "howto";
            c.in.eol = "\n";
            return c;
        };
        const auto epubText = [](const Book &b) { return testenv::readFile(b.desktop + "/howto-epub/howto.html"); };

        Book one(kBook);
        QVERIFY(one.enter(3));
        one.editor = " Chapter 2\n\nIt ended in one chapter.";
        one.session->chapterEdited(one.editor);
        QSignalSpy ended(one.session.get(), &BookSession::outputEnded);
        QVERIFY(one.session->startOutput(command(one)));
        QVERIFY(!one.session->startOutput(command(one)));
        QVERIFY(testenv::waitFor([&] { return ended.size() == 1; }, testenv::kProgramBound, "the run"));
        QVERIFY(!one.session->outputRunning());
        QCOMPARE(one.converts, 0);
        // (a paragraph's first letter is a drop capital, apart)
        QVERIFY(epubText(one).contains("t ended in one chapter.") && epubText(one).contains("It went on."));

        Book whole(kBook);
        whole.editor = kBook + "Typed before Output.\n";
        QSignalSpy wholeEnded(whole.session.get(), &BookSession::outputEnded);
        QVERIFY(whole.session->startOutput(command(whole)));
        QCOMPARE(whole.converts, 1);
        QVERIFY(testenv::waitFor([&] { return wholeEnded.size() == 1; }, testenv::kProgramBound, "the run"));
        QVERIFY(epubText(whole).contains("yped before Output."));
        const auto made = wholeEnded.at(0).at(0).value<BookSession::OutputMade>();
        QCOMPARE(made.runName, QString("vaxo--run"));
        QCOMPARE(made.book->text, whole.editor);

        Book stopped(kBook);
        stopped.editor = kBook + "Never output.\n";
        QSignalSpy stoppedEnded(stopped.session.get(), &BookSession::outputEnded);
        QVERIFY(stopped.session->startOutput(command(stopped)));
        QCOMPARE(stopped.session->outputPhase(), BookSession::OutputPhase::Waiting);
        stopped.session->stopOutput();
        stopped.session->finishSaves();  // the conversion the run waited for arrives
        QVERIFY(!stopped.session->outputRunning());
        QCOMPARE(stoppedEnded.size(), 0);
        QVERIFY(!QFileInfo::exists(stopped.desktop + "/howto-epub"));
    }
};

VAXO_TEST_MAIN(TstBookSession)
#include "tst_booksession.moc"
