// The book's session without a window: what a save writes and asks for
// after it, what a pause in typing hands over in both modes, one-chapter
// mode's way in and back, and which book an Output takes.

#include "app/bookfile.h"
#include "app/booksession.h"
#include "kits/modetimer.h"
#include "kits/pagetemplate.h"
#include "kits/windowthread.h"
#include "testbooks.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace {
const QString six = testbooks::six;

// A session over a book in a working folder of the temporary home, with
// an "editor" that is a string.
struct Book {
    QString folder = qEnvironmentVariable("HOME") + "/Desktop/vaxo-folder";
    QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
    QString editor;   // what the editor shown holds
    int converts = 0; // the conversion driver's conversions asked for
    // The preview's thread and timers (it shows its pages nowhere).
    WindowThread thread;
    ModeTimer handOver{"timerghallload", 0, 100};
    ModeTimer crossCheck{"timerghall", 0, 3000};
    std::unique_ptr<BookSession> session;

    explicit Book(const QString &text)
        : editor(text)
    {
        QDir(folder).removeRecursively();
        QDir(desktop).removeRecursively();
        QDir().mkpath(folder);
        testenv::writeFile(folder + "/howto-40.qxm", text);
        BookSession::Host h;
        h.eol = [] { return QStringLiteral("\n"); };
        h.editorText = [this] { return editor; };
        h.names = [this] { return BookFile::Names{folder, "howto", "v0.40"}; };
        h.recoveryPlaces = [this] { return QStringList{desktop}; };
        h.noteFolder = [] { return qEnvironmentVariable("HOME") + "/.config"; };
        h.desktop = [this] { return desktop; };
        h.conversionInput = [](const QString &t) { return input(t); };
        h.pageTemplate = [] { return pageTemplateText(); };
        h.confirmBlank = [](const QString &, const QString &) { return true; };
        h.convert = [this] {
            ++converts;
            session->preview().convert(input(editor), pageTemplateText());
        };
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
        const BookFile::Loaded loaded = session->file().load(folder + "/howto-40.qxm");
        session->file().setSavedText(loaded.text);
        const bookfile::LoadedBook book = bookfile::loadBook(loaded.text, "\n");
        session->loaded(book.chapters, book.whole);
    }
    static qxm::ConvertInput input(const QString &t)
    {
        qxm::ConvertInput in;
        in.text = t;
        in.eol = QStringLiteral("\n");
        return in;
    }
    QString bookFile() const { return testenv::readFile(folder + "/howto-40.qxm"); }
    // The recovery copy an end signal would write now from what was handed
    // over (empty: none written).
    QString keptByASignal()
    {
        const QString path = session->file().keepHandedOver();
        return path.isEmpty() ? QString() : testenv::readFile(path);
    }
};

const QString kBook = testbooks::kSaved;
}  // namespace

class TstBookSession : public QObject {
    Q_OBJECT
private slots:
    // A save writes the whole book, then asks the window for its words and
    // the index refresh, writes the Desktop copy of the text saved, and
    // asks for the conversion; a save with no working folder is refused in
    // words and writes nothing.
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
        QVERIFY(plan.refresh);
        QVERIFY(saved);
        QVERIFY(b.bookFile().contains("Added."));
        b.session->finishSaves();
        QVERIFY(testenv::waitFor([&] { return QFileInfo::exists(b.desktop + "/howto.html"); }, testenv::kStateBound,
                                 "the Desktop copy"));
        QVERIFY(testenv::waitFor([&] { return testenv::readFile(b.desktop + "/howto.html").contains("Added."); },
                                 testenv::kStateBound, "the Desktop copy's text"));
        // The conversion comes after the save's own words.
        QCOMPARE(b.converts, 1);

        Book none(kBook);
        none.folder.clear();
        QSignalSpy refused(none.session.get(), &BookSession::saveShown);
        none.session->save([&](bool ok) { saved = ok; });
        QCOMPARE(refused.size(), 1);
        const auto told = refused.at(0).at(0).value<BookSession::AfterSave>();
        QCOMPARE(told.words, QStringList{"gvaffis is nil"});
        QVERIFY(!told.refresh);
        QVERIFY(!saved);
    }

    // A pause in typing hands over the whole book as a save would write
    // it: the editor's text, or with one chapter shown the chapters with
    // its edit joined in; the tick goes quiet only then.
    void theTickHandsOverTheWholeBook()
    {
        Book b(kBook);
        b.editor = kBook + "Typed in the book.\n";
        BookSession::Tick tick = b.session->tick();
        QVERIFY(!tick.quiet);
        QCOMPARE(b.keptByASignal(), " " + b.editor.trimmed() + "\n");

        Book c(kBook);
        const int shown = c.session->enterOneChapter(kBook, [](const QList<int> &, int) { return 3; });
        QCOMPARE(shown, 3);
        QVERIFY(c.session->oneChapter());
        c.editor = "Chapter 2 typed in";
        c.session->chapterEdited(c.editor);
        tick = c.session->tick();
        QVERIFY(tick.quiet);
        const QString kept = c.keptByASignal();
        QVERIFY2(kept.startsWith(" My Book\n\nJane Doe" + six + "Chapter 1") && kept.contains("Chapter 2 typed in"),
                 qPrintable(kept));
        QCOMPARE(kept, c.session->bookText().trimmed().prepend(' ') + "\n");
    }

    // One-chapter mode: in and back without an edit is no change (once the
    // loaded form's final line end is gone: the first way back saves
    // that); in, an edit, back: the join holds the edit and is a change.
    void oneChapterInAndBack()
    {
        Book b(kBook);
        QCOMPARE(b.session->gallorone(), QString("all"));
        QCOMPARE(b.session->enterOneChapter(kBook, [](const QList<int> &, int last) { return last; }), 3);
        QCOMPARE(b.session->enterOneChapter(kBook, [](const QList<int> &, int) { return 1; }), -1);
        QCOMPARE(b.session->gallorone(), QString("one"));
        BookSession::Left left = b.session->leaveOneChapter();
        QVERIFY(left.left && left.changed);
        QCOMPARE(b.session->gwhole(), kBook.trimmed().prepend(' '));
        b.session->enterOneChapter(kBook, [](const QList<int> &, int) { return 3; });
        left = b.session->leaveOneChapter();
        QVERIFY(left.left && !left.changed);
        QCOMPARE(left.shown, 3);
        QCOMPARE(b.session->gshownchapter(), -1);

        b.session->enterOneChapter(kBook, [](const QList<int> &, int) { return 2; });
        b.session->chapterEdited("Chapter 1\n\nIt began anew.");
        left = b.session->leaveOneChapter();
        QVERIFY(left.left && left.changed);
        QVERIFY(b.session->gwhole().contains("It began anew." + six + "Chapter 2"));
        QVERIFY(!b.session->leaveOneChapter().left);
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
        one.session->enterOneChapter(kBook, [](const QList<int> &, int) { return 3; });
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
