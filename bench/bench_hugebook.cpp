// Huge books: how long the window is held at start-up (load, index,
// conversion, page) and at a save (book file, dated copy, index,
// conversion, Desktop copy), and the process's peak memory, in a real main
// window (offscreen) in a temporary home.
//
//     bench_hugebook [novel.txt]                  every case below, one process each
//     bench_hugebook [novel.txt] mb <N>           a book of about N MB made of the novel
//     bench_hugebook [novel.txt] chapters <N>     a book of N short chapters
//
// A window that stops answering ends the case after 900 s.
//
// Beside the times: the longest stall of the GUI thread (a 5 ms timer's
// largest gap) during the conversion after an edit, from the timer's tick
// until the render has delivered, and over an edit, its conversion, a
// save, another edit and its save; then the memory of the program alone
// (current and peak resident) and of its web processes beside it. The
// benchmark waits for the window's states (the edited text converted, the
// render's page in ghall), so a conversion that finishes after the tick
// has returned is measured to its end.
//
//     bench_hugebook [novel.txt] line <N>        a book whose one line is N MB long, without a blank
//     bench_hugebook [novel.txt] paragraph <N>   a book whose one paragraph is N MB long
//     bench_hugebook [novel.txt] output <N>      Output on a book of N short chapters, beside the window
//     bench_hugebook [novel.txt] term <N>        SIGTERM while Output typesets N chapters: the recovery copy
//     bench_hugebook [novel.txt] paths-mb <N>    the window's own paths after an edit, on a book of N MB
//     bench_hugebook [novel.txt] paths-chapters <N>   the same on a book of N short chapters
//     bench_hugebook [novel.txt] quit-mb <N>     quit, "do not save", while a conversion runs (quit-chapters too)
//     bench_hugebook [novel.txt] quitsave-mb <N>     the same with "save"; quitoutput-mb: "do not save" during Output
//     bench_hugebook [novel.txt] quitsaveoutput-mb <N>   "save" during Output
//     bench_hugebook [novel.txt] quitsavelate-mb <N>     the same, the Desktop copy's page unfinished at the deadline
//     bench_hugebook [novel.txt] closeone-mb <N>     the close while a chapter with an edit is shown (joined, saved)
//
// The quits go the program's own way (File > Quit or Close Window, the
// quit timer, the run's end) and the parent times the process's end from
// the command, then reads the book and the Desktop copy: a save's copy is
// reported renewed or left as it was.
//
// The paths are driven as the author drives them (keys into the unlocked
// editor, the window's own timers, its commands and buttons) and each
// gives the longest the window's thread was held from the command (or the
// last key) until what it leads to has come: a pause in typing (the
// conversion timer fires by itself), one chapter straight after an edit
// (a key typed before the chapter shows must be in it), Find, Replace and
// Find Again (the find a second later by its timer), Go Find Again, and
// the close question after an edit, also while Output runs. The quit
// runs in a process of its own: the close is timed there, the end of the
// process from the answer here.
//
// The cases: books of 5, 10 and 20 MB (the times grow in step with the
// size when the work is linear), books of 25,000, 50,000 and 100,000
// chapters, and books with a line of 1 MB and a paragraph of 6 MB. Each
// also switches to one chapter and back after an edit (the join and its
// save), handing the book over in the chapter as a pause in typing does
// and keeping it as an end signal's thread does. Targets (two cores): a 20 MB book starts in under 5 s and
// saves in under 1 s, 100,000 chapters start in under 5 s, the peak memory
// stays under 1 GB.

#include "app/app.h"
#include "app/bookfile.h"
#include "app/endsignals.h"
#include "chapters/chapterview.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/textfile.h"
#include "benchhome.h"
#include "benchmemory.h"
#include "benchstall.h"
#include "benchwindow.h"
#include "corpusbook.h"
#include "window/window1.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <thread>
#include <csignal>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// About `megabytes` MB of the novel: as many copies as it takes.
QString bookOfSize(const QString &novel, int megabytes)
{
    const QString once = corpusbook::readBook(novel);
    if (once.isEmpty())
        return {};
    const qint64 wanted = qint64(megabytes) * 1000 * 1000;
    const int copies = int((wanted + once.toUtf8().size() - 1) / once.toUtf8().size());
    return corpusbook::readBook(novel, copies);
}

// A paragraph cut to at most 80 characters, at a blank.
QString shortened(const QString &paragraph)
{
    if (paragraph.size() <= 80)
        return paragraph;
    const qsizetype blank = paragraph.lastIndexOf(u' ', 80);
    return paragraph.left(blank > 0 ? blank : 80);
}

// `count` chapters, each a title and a short paragraph of the novel.
QString bookOfChapters(const QString &novel, int count)
{
    QFile f(novel);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<QString> paragraphs;
    for (const corpusbook::Chapter &c : corpusbook::chaptersOf(QString::fromUtf8(f.readAll())))
        for (const QString &p : c.paragraphs)
            paragraphs.push_back(p);
    if (paragraphs.empty())
        return {};
    QString book = QStringLiteral("Many Chapters\n\nby the corpus");
    for (int k = 0; k < count; ++k)
        book += QStringLiteral("\n\n\n\n\n\nChapter %1\n\n").arg(k + 1) + shortened(paragraphs[size_t(k) % paragraphs.size()]);
    return book + u'\n';
}

// A small book around one long paragraph of about `megabytes` MB: words of
// the novel, or one word without a blank (`blanks` false).
QString bookWithALongParagraph(const QString &novel, int megabytes, bool blanks)
{
    QString words = corpusbook::readBook(novel);
    if (words.isEmpty())
        return {};
    words.replace(u'\n', u' ');
    if (!blanks)
        words.remove(u' ');
    const qsizetype wanted = qsizetype(megabytes) * 1000 * 1000;
    QString paragraph;
    paragraph.reserve(wanted + words.size());
    while (paragraph.size() < wanted)
        paragraph += words;
    paragraph.truncate(wanted);
    return QStringLiteral("One Long Paragraph\n\nby the corpus\n\n\n\n\n\nChapter 1\n\n") + paragraph
           + QStringLiteral("\n\n\n\n\n\nChapter 2\n\nA short one.\n");
}

// Output on the book, beside the window: the run's time and the longest
// the window was held meanwhile. With VAXO_BENCH_TERM set, a second run is
// then started after an edit left unsaved, and once it has typeset 50
// pages this case says "running <working folder>" and waits to be ended
// by the signal the parent sends.
int outputCase(Window1 &w, int n, double startMs)
{
    StallWatch stalls;
    stalls.start();
    QElapsedTimer t;
    t.start();
    w.dopdf();
    const bool ended = benchwindow::waitFor([&] { return !w.outputRunning(); }, 900000, 1);
    const double runMs = t.nsecsElapsed() / 1e6;
    stalls.stop();
    std::printf("output   %6d chapters | start %5.0f ms | Output %6.0f ms, %5d pages | the window held %4.0f ms at the "
                "longest (%d stalls over 100 ms)%s\n",
                n, startMs, runMs, w.gmypagenumber, stalls.longest(), stalls.over100(), ended ? "" : "  (NOT ENDED)");
    std::fflush(stdout);
    if (qEnvironmentVariableIsEmpty("VAXO_BENCH_TERM"))
        return ended ? 0 : 1;
    // The signals are handled as the program's own run handles them.
    endsignals::watch(App::endKeepers(&w.session()));
    QTextCursor end(w.TextArea1->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" unsaved"));
    w.dopdf();
    benchwindow::waitFor([&] { return w.windowTitle().contains(QStringLiteral("page 50")); }, 900000, 1);
    std::printf("running %s\n", qPrintable(w.gvaf.nativePath()));
    std::fflush(stdout);
    benchwindow::waitFor([] { return false; }, 900000, 5);
    return 1;
}

// SIGTERM to a run of "output <n>" while its second Output typesets: how
// long until the recovery copy stands beside the book, and until the
// process has ended.
int termCase(const char *self, const QString &novel, int n)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VAXO_BENCH_TERM"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setReadChannel(QProcess::StandardOutput);
    p.start(QString::fromLocal8Bit(self), {novel, QStringLiteral("output"), QString::number(n)});
    QString folder;
    while (folder.isEmpty() && p.waitForReadyRead(900000)) {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine());
            std::fputs(qPrintable(line), stdout);
            if (line.startsWith(QStringLiteral("running ")))
                folder = line.mid(8).trimmed();
        }
    }
    if (folder.isEmpty())
        return 1;
    QElapsedTimer t;
    t.start();
    // Never a number of 0 or less: that would signal the whole group.
    if (p.processId() <= 0 || ::kill(pid_t(p.processId()), SIGTERM) != 0)
        return 1;
    double copyMs = -1;
    while (copyMs < 0 && t.elapsed() < 60000) {
        if (!QDir(folder).entryList({QStringLiteral("*-recovered*")}, QDir::Files).isEmpty())
            copyMs = t.nsecsElapsed() / 1e6;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    p.waitForFinished(60000);
    std::printf("  SIGTERM during Output (%d chapters): the recovery copy after %.0f ms, the process ended after %lld "
                "ms\n",
                n, copyMs, static_cast<long long>(t.elapsed()));
    std::fflush(stdout);
    return copyMs >= 0 ? 0 : 1;
}

// ----- The window's own paths after an edit, each driven as the author
// drives it (keys typed into the unlocked editor, the window's own timers,
// commands, menu entries and buttons): how long each holds the window's
// thread at the longest, from the command (or the last key) until what it
// leads to has come.

// Keys typed into the editor as the author types them (the editor's own
// events): `text` at the caret.
void typeKeys(Window1 &w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w.TextArea1->shown(), &press);
        QApplication::sendEvent(w.TextArea1->shown(), &release);
    }
}

// The caret at nine tenths of the book, at a paragraph's end.
void caretDeep(Window1 &w)
{
    QTextCursor deep(w.TextArea1->document());
    deep.setPosition(int(w.TextArea1->document()->characterCount() * 0.9));
    deep.movePosition(QTextCursor::EndOfBlock);
    w.TextArea1->setTextCursor(deep);
}

struct Hold {
    double step = 0;     // the command's own handler
    double longest = 0;  // the longest stall from the command until what it leads to has come
    double until = 0;    // from the command until what it leads to has come
};

// Runs `command` from the event loop, then waits for `done` with the
// window's thread watched.
Hold held(const std::function<void()> &command, const std::function<bool()> &done, const char *what)
{
    StallWatch stalls;
    Hold h;
    bool ran = false;
    stalls.start();
    QElapsedTimer s;
    QTimer::singleShot(0, [&] {
        s.start();
        command();
        h.step = s.nsecsElapsed() / 1e6;
        ran = true;
    });
    if (!benchwindow::waitFor([&] { return ran && done(); }, 900000, 1))
        std::fprintf(stderr, "  %s did not happen within 900 s\n", what);
    h.until = s.nsecsElapsed() / 1e6;
    stalls.stop();
    h.longest = std::max(h.step, stalls.longest());
    return h;
}

int pathsCase(Window1 &w, const QString &kind, int n)
{
    Prompts::setScripted(true);
    w.doedittoggle();
    caretDeep(w);
    w.timerconvert->setMode(0);
    // Between two of the author's actions the window's thread is free for
    // a moment, as between two keys, and the preview's cycle of the last
    // conversion (its render, hand-over and cross-check reloads) is over:
    // each path is timed on its own.
    const auto between = [&w] {
        BenchHome::settle(300);
        benchwindow::waitFor([&w] { return w.timerghall->mode() == 0 && w.timerghallload->mode() == 0; }, 900000);
    };

    between();

    // A pause in typing: the window's own conversion timer fires three
    // seconds after the last key; watched from the last key until the
    // conversion and the render have come.
    // The text waited for is read once the tick has read it (the bench
    // never reads it first: the tick does its own work).
    typeKeys(w, QStringLiteral(" typed"));
    // The pause: the text handed over, three seconds after the last key.
    QElapsedTimer sincePause;
    const QMetaObject::Connection pausing = QObject::connect(&w.bookFile().copies(), &RecoveryCopies::handedOver, [&] {
        if (!sincePause.isValid())
            sincePause.start();
    });
    bool ticked = false;
    const QMetaObject::Connection tick = QObject::connect(w.timerconvert, &ModeTimer::action, [&] {
        ticked = true;
    });
    QString typed;
    double copyMs = -1;
    const QString copyBefore = w.bookFile().copies().pauseCopy();
    // Until the conversion and the render have come, and the recovery copy
    // of the pause is in place and synced beside the window.
    const Hold pause = held([] {},
                            [&] {
                                if (!ticked)
                                    return false;
                                if (typed.isNull())
                                    typed = w.editorText();
                                if (copyMs < 0 && !w.bookFile().copies().pauseCopyPending()
                                    && w.bookFile().copies().pauseCopy() != copyBefore)
                                    copyMs = sincePause.nsecsElapsed() / 1e6;
                                return copyMs >= 0 && benchwindow::rendered(w, typed);
                            },
                            "the pause's conversion and copy");
    QObject::disconnect(tick);
    QObject::disconnect(pausing);

    // The cross-check's delivery: the hand-over 100 ms after the render,
    // then, 3 s after it, the twin list takes the render's rows (its view
    // lays them out); watched until both have run and a moment after.
    QElapsedTimer sinceChecked;
    const Hold crossCheck = held([] {},
                                 [&] {
                                     if (w.timerghall->mode() != 0 || w.timerghallload->mode() != 0)
                                         return false;
                                     if (!sinceChecked.isValid())
                                         sinceChecked.start();
                                     return sinceChecked.elapsed() >= 300;
                                 },
                                 "the cross-check");

    // One chapter straight after an edit (Organization > Show One-Chapter),
    // with a key typed before the chapter shows: it goes into the chapter.
    between();
    w.chaptermenu->setMenuValue(std::min(3, w.chaptermenu->rowCount() - 2));
    typeKeys(w, QStringLiteral("q"));
    const Hold one = held(
        [&] {
            w._StuffShowOneChapter_Action();
            typeKeys(w, QStringLiteral("Z"));
        },
        [&] { return w.chapterView().oneChapterShown() && w.TextArea1->showsChapter(); }, "one chapter");
    const bool keyInChapter = w.TextArea1->text().contains(u'Z');
    // Back (Organization > Show All-Chapters): the join, the book editor's
    // edit, the save, until the save is written and the saved text's
    // conversion is asked for. The first way back after the load: the
    // editor's book ends as loaded (no blank before it, a line end after
    // it), the join as it trims.
    const auto savedAndConverting = [&] {
        return !w.TextArea1->showsChapter() && !w.bookFile().busy() && benchwindow::converted(w, w.editorText());
    };
    // The save's conversion arriving after the way back: from the save
    // written (its conversion asked for) until that conversion is
    // delivered, with the positioning that waited for it, and a moment
    // after.
    const auto arrival = [&](const char *what) {
        const QString saved = w.editorText();
        QElapsedTimer sinceDelivered;
        return held([] {},
                    [&] {
                        if (!benchwindow::sameText(w.session().book()->text, saved))
                            return false;
                        if (!sinceDelivered.isValid())
                            sinceDelivered.start();
                        return sinceDelivered.elapsed() >= 300;
                    },
                    what);
    };
    const Hold backFirst = held([&] { w._StuffShowAllChapters_Action(); }, savedAndConverting, "the first way back");
    const bool firstWhole = w.editorText() == w.chapterView().gwhole() && w.chapterView().gwhole().contains(u'Z');
    const Hold arrivalFirst = arrival("the save's conversion after the first way back");
    // Then the conversion of the book saved.
    benchwindow::waitFor([&] { return !w.bookFile().busy() && benchwindow::rendered(w, w.editorText()); }, 900000);
    caretDeep(w);

    // Find after an edit (the find field's Return, the find button): the
    // next match marked and its count in the title.
    const QString word = QStringLiteral("Elizabeth");
    w.findbox->setText(word);
    w.replacebox->setText(QStringLiteral("Elisabeth"));
    typeKeys(w, QStringLiteral("w"));
    between();
    w.setWindowTitle(QString());
    const Hold find = held([&] { w.findbutton_Action(w.findbutton); },
                           [&] { return w.windowTitle().contains(QStringLiteral("occurrences found total")); }, "the find");
    // Replace and Find Again (its menu entry): the match replaced, and a
    // second later the next one found by the window's own timer.
    between();
    w.setWindowTitle(QString());
    const Hold replace = held([&] { w._StuffReplaceandFindAgain_Action(); },
                              [&] {
                                  return w.timerdofind->mode() == 0
                                         && w.windowTitle().contains(QStringLiteral("occurrences found total"));
                              },
                              "the replace and the find after it");
    // Go Find Again after another edit.
    between();
    typeKeys(w, QStringLiteral("x"));
    between();
    w.setWindowTitle(QString());
    const Hold again = held([&] { w._stuffgoofball_Action(); },
                            [&] { return w.windowTitle().contains(QStringLiteral("occurrences found total")); },
                            "the find again");

    // The whole book back once more after a key typed in the chapter.
    const auto oneWithAKey = [&](const QString &key) {
        between();
        w._StuffShowOneChapter_Action();
        benchwindow::waitFor([&] { return w.chapterView().oneChapterShown() && w.TextArea1->showsChapter(); }, 900000, 1);
        between();
        typeKeys(w, key);
    };
    oneWithAKey(QStringLiteral("k"));
    const Hold back = held([&] { w._StuffShowAllChapters_Action(); }, savedAndConverting, "the way back");
    const bool backWhole = firstWhole && w.editorText() == w.chapterView().gwhole() && w.chapterView().gwhole().contains(u'k');
    const Hold arrivalBack = arrival("the save's conversion after the way back");

    // Output's start (Output > PDF), until its typesetting has begun: with
    // a chapter with an edit shown, then in whole-book mode right after the
    // way back. The run is stopped once it has begun.
    const auto outputStart = [&](const char *what) {
        w.setWindowTitle(QString());
        const Hold h = held([&] { w.dopdf(); }, [&] { return w.windowTitle().contains(QStringLiteral("page")); }, what);
        w.stopOutput();
        return h;
    };
    oneWithAKey(QStringLiteral("o"));
    between();
    const Hold outputOne = outputStart("Output's start with a chapter shown");
    w._StuffShowAllChapters_Action();
    const Hold outputBack = outputStart("Output's start right after the way back");
    benchwindow::waitFor(savedAndConverting, 900000);

    // The close question with an edit: how long until it shows (the
    // author answers Cancel and the window stays).
    const auto question = [&](const char *what) {
        QElapsedTimer since;
        double askedMs = -1;
        Prompts::clear();
        Prompts::setOnShow([&](const QString &) { askedMs = since.nsecsElapsed() / 1e6; });
        Prompts::scriptAnswer(2);  // Cancel
        between();
        typeKeys(w, QStringLiteral("c"));
        between();
        const Hold h = held([&] {
            since.start();
            w.close();
        }, [&] { return askedMs >= 0; }, what);
        Prompts::setOnShow({});
        w.show();
        return std::pair{askedMs, h};
    };
    const auto [askedMs, closeHold] = question("the close question");
    // The same with Output under way (its typesetting started).
    w.dopdf();
    benchwindow::waitFor([&] { return w.windowTitle().contains(QStringLiteral("page")); }, 900000, 1);
    const auto [askedOutputMs, closeOutputHold] = question("the close question during Output");
    const bool outputWent = w.outputRunning();
    w.stopOutput();

    std::printf("%-16s %6d | the window held, at the longest, by: a pause in typing %4.0f ms (its recovery copy synced "
                "%.0f ms after the pause) | one chapter after an "
                "edit %4.0f ms (the command %.0f ms; shown %.0f ms after it, the cut beside the window; a key typed "
                "before it showed %s) | Find %4.0f ms | Replace and "
                "Find Again %4.0f ms | Go Find Again %4.0f ms | the close question after %.0f ms (held %.0f ms), "
                "during Output after %.0f ms (held %.0f ms%s)\n",
                qPrintable(kind), n, pause.longest, copyMs, one.longest, one.step, one.until, keyInChapter ? "in it" : "LOST",
                find.longest, replace.longest, again.longest, askedMs, closeHold.longest, askedOutputMs,
                closeOutputHold.longest, outputWent ? "" : ", Output had ended");
    std::printf("%-16s %6d | the window held, at the longest, by: the cross-check's delivery after the pause %4.0f "
                "ms\n",
                qPrintable(kind), n, crossCheck.longest);
    std::printf("%-16s %6d | the window held, at the longest, by: the save's conversion arriving after the way back "
                "%4.0f ms the first time, %4.0f ms the next\n",
                qPrintable(kind), n, arrivalFirst.longest, arrivalBack.longest);
    std::printf("%-16s %6d | the window held, at the longest, by: the whole book back after a key typed in the "
                "chapter %4.0f ms the first time after the load (the command %.0f ms), %4.0f ms the next (the command "
                "%.0f ms; %s) | Output's start with a chapter shown %4.0f ms (the command %.0f ms), right after the way "
                "back %4.0f ms (the command %.0f ms)\n",
                qPrintable(kind), n, backFirst.longest, backFirst.step, back.longest, back.step,
                backWhole ? "the book whole with the keys" : "BOOK NOT WHOLE",
                outputOne.longest, outputOne.step, outputBack.longest, outputBack.step);
    std::fflush(stdout);
    return keyInChapter && backWhole ? 0 : 1;
}

// The quits, each in a run of its own: the close timed here, the end and
// what it left by the parent. `kind` names the state and
// the answer: quit-<book> ("do not save", a conversion under way),
// quitsave-<book> ("save", a conversion under way), quitoutput-<book> ("do
// not save", Output under way), closeone-<book> (the close while a chapter
// with an edit is shown: joined and saved, no question).
int quitRunCase(std::unique_ptr<Window1> window, const QString &home, const QString &kind, int n)
{
    const QString how = kind.section(u'-', 1, 1);
    Window1 &w = *window;
    Prompts::setScripted(true);
    w.doedittoggle();
    caretDeep(w);
    typeKeys(w, QStringLiteral(" typed"));
    const char *what = "quit, \"do not save\", a conversion under way";
    if (how == u"quitsaveoutput" || how == u"quitsavelate") {
        w.dopdf();
        benchwindow::waitFor([&] { return w.windowTitle().contains(QStringLiteral("page")); }, 900000, 1);
        Prompts::scriptAnswer(0);  // save
        what = "quit, \"save\", Output under way";
        if (how == u"quitsavelate") {
            // The save's Desktop copy gets a page that is not made by the
            // end's deadline and never looks at its stop.
            BookFile::setBeforePageHook([] { QThread::sleep(60); });
            what = "quit, \"save\", Output under way, the Desktop copy's page unfinished at the deadline";
        }
    } else if (how == u"closeone") {
        w._StuffShowOneChapter_Action();
        benchwindow::waitFor([&] { return w.chapterView().oneChapterShown() && w.TextArea1->showsChapter(); }, 900000, 1);
        typeKeys(w, QStringLiteral("k"));
        what = "the close while a chapter with an edit is shown";
    } else if (how == u"quitoutput") {
        w.dopdf();
        benchwindow::waitFor([&] { return w.windowTitle().contains(QStringLiteral("page")); }, 900000, 1);
        Prompts::scriptAnswer(1);  // do not save
        what = "quit, \"do not save\", Output under way";
    } else {
        // The pause's tick: the conversion of the edit is under way.
        w.timerconvert_Action(w.timerconvert);
        Prompts::scriptAnswer(how == u"quitsave" ? 0 : 1);  // save, do not save
        if (how == u"quitsave")
            what = "quit, \"save\", a conversion under way";
    }
    const QString book = w.bookNames().book();
    const QString desktopCopy = QDir(Places::desktop().nativePath()).filePath(QStringLiteral("howto.html"));
    const QFileInfo copyBefore(desktopCopy);
    QElapsedTimer t;
    t.start();
    // The save's write, told: what the end may take 3 s beyond.
    qint64 savedMs = -1;
    QObject::connect(&w.bookFile(), &BookFile::saveTold, &w, [&] {
        if (savedMs < 0)
            savedMs = t.elapsed();
    });
    // The parent looks at the book and the Desktop copy once the process
    // has ended, and removes the home (this process ends without its
    // teardown).
    std::printf("closing\t%s\t%s\t%s\t%lld\t%s\n", qPrintable(home), qPrintable(book), qPrintable(desktopCopy),
                copyBefore.exists() ? static_cast<long long>(copyBefore.lastModified().toMSecsSinceEpoch()) : -1LL,
                what);
    std::fflush(stdout);
    // The program's own way: the close (File > Close Window), or File >
    // Quit, whose timer closes the window; the window's thread runs its
    // events until the quit timer ends the run.
    QEventLoop quitting;
    QObject::connect(&w, &Window1::quitRequested, &quitting, &QEventLoop::quit);
    QTimer::singleShot(0, &w, [&w, how] {
        if (how == u"closeone")
            w._FileCloseWindow_Action();
        else
            w._FileQuit_Action();
    });
    quitting.exec();
    std::printf("%-16s %6d | %s: the quit %.0f ms\n", qPrintable(kind), n, what, t.nsecsElapsed() / 1e6);
    std::printf("saved\t%lld\n", static_cast<long long>(savedMs));
    std::fflush(stdout);
    // The run ends as the program's does.
    if (!App::clipboardHandedOverAtTheEnd())
        App::endAtOnce(&w.session(), nullptr, 0);
    window.reset();
    return App::endRun(0);
}

// The quit's run in a process of its own: how long after the answer the
// process has ended, then what it left: the book with the edit when it
// saves, and its Desktop copy renewed or as it was.
int quitCase(const char *self, const QString &novel, const QString &kind, int n)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setReadChannel(QProcess::StandardOutput);
    p.start(QString::fromLocal8Bit(self), {novel, QStringLiteral("quitrun-") + kind, QString::number(n)});
    QElapsedTimer t;
    QStringList closing;
    while (closing.isEmpty() && p.waitForReadyRead(900000)) {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).chopped(1);
            if (line.startsWith(QStringLiteral("closing\t"))) {
                t.start();
                closing = line.split(u'\t');
            }
        }
    }
    if (closing.size() < 5)
        return 1;
    p.waitForFinished(900000);
    const qint64 endedMs = t.elapsed();
    qint64 savedMs = -1;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("saved\t"))
            savedMs = line.mid(6).toLongLong();
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    const QString how = kind.section(u'-', 0, 0);
    const QString &home = closing[1], &book = closing[2], &desktopCopy = closing[3];
    const qint64 copyBefore = closing[4].toLongLong();
    QString kept;
    textfile::read(book, &kept);
    const bool saves = how == u"quitsave" || how == u"quitsaveoutput" || how == u"quitsavelate" || how == u"closeone";
    const bool keyKept = how == u"closeone" ? kept.contains(u'k') && kept.contains(QStringLiteral(" typed"))
                                            : !saves || kept.contains(QStringLiteral(" typed"));
    const QFileInfo copy(desktopCopy);
    const bool copyRenewed = copy.exists() && copy.lastModified().toMSecsSinceEpoch() != copyBefore;
    // What a write cut short would leave: a hidden file of vaxo's own.
    const QStringList halfMade = copy.dir().entryList({QStringLiteral(".*.vaxo-*")}, QDir::AllEntries | QDir::Hidden);
    QString withinSave;
    if (savedMs >= 0)
        withinSave = QStringLiteral(" (the save told after %1 ms: %2)")
                         .arg(savedMs)
                         .arg(endedMs <= savedMs + 3000 ? QStringLiteral("within the save plus 3 s")
                                                        : QStringLiteral("PAST THE SAVE PLUS 3 S"));
    std::printf("%-16s %6d | the process ended %lld ms after the answer%s%s%s%s\n", qPrintable(kind), n,
                static_cast<long long>(endedMs), qPrintable(withinSave), keyKept ? "" : " (THE EDIT WAS NOT SAVED)",
                !saves ? "" : copyRenewed ? "; the Desktop copy renewed" : "; the Desktop copy left as it was",
                halfMade.isEmpty() ? "" : "; A HALF-MADE FILE ON THE DESKTOP");
    std::fflush(stdout);
    if (home.startsWith(QDir::tempPath()))
        QDir(home).removeRecursively();
    return p.exitCode() == 0 && keyKept && halfMade.isEmpty() && (savedMs < 0 || endedMs <= savedMs + 3000) ? 0 : 1;
}

int runCase(int argc, char **argv, const QString &novel, const QString &kind, int n)
{
    BenchHome home;
    QApplication app(argc, argv);
    // The book is made and written before the window opens, and not held
    // here after: the peak is the program's own.
    double megabytes = 0;
    {
        const QString shape = kind.section(u'-', -1);  // paths-mb, quit-chapters: the book's kind
        const QString book = shape == u"mb"          ? bookOfSize(novel, n)
                             : shape == u"line"      ? bookWithALongParagraph(novel, n, false)
                             : shape == u"paragraph" ? bookWithALongParagraph(novel, n, true)
                                                     : bookOfChapters(novel, n);  // chapters, output
        if (book.isEmpty()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(novel));
            return 1;
        }
        const QString text = u' ' + book;
        if (!home.writeBook(text))
            return 1;
        megabytes = double(text.toUtf8().size()) / 1e6;
    }

    // A window that never answers again is a result too.
    std::thread([kind, n] {
        std::this_thread::sleep_for(std::chrono::seconds(900));
        std::printf("%-9s %7d  the window did not answer within 900 s\n", qPrintable(kind), n);
        std::fflush(stdout);
        std::_Exit(2);
    }).detach();

    QElapsedTimer t;
    t.start();
    StallWatch layoutStalls;
    auto window = std::make_unique<Window1>();
    Window1 &w = *window;
    w.open();
    std::fprintf(stderr, "  page %lld bytes\n", (long long)w.session().preview().page().size());
    w.show();
    const double startMs = t.nsecsElapsed() / 1e6;
    std::fprintf(stderr, "  started in %.0f ms (peak so far %.0f MB)\n", startMs, peakMegabytes());
    layoutStalls.start();

    // The render of the start-up conversion, off the GUI thread. The text
    // it is waited for is read once (its time is left out).
    QElapsedTimer read;
    read.start();
    const QString startText = w.editorText();
    const double readMs = read.nsecsElapsed() / 1e6;
    if (!benchwindow::waitFor([&] { return benchwindow::rendered(w, startText); }, 600000, 50))
        std::fprintf(stderr, "  the start-up render did not arrive within 600 s\n");
    const double renderedMs = t.nsecsElapsed() / 1e6 - readMs;
    std::fprintf(stderr, "  render done after %.0f ms (peak so far %.0f MB)\n", renderedMs, peakMegabytes());

    // The editor lays out what it shows, on the GUI thread: the window is
    // the author's again when the text's size (its lines as counted)
    // stops changing.
    {
        QEventLoop laidOut;
        QTimer poll;
        QSizeF last(-1, -1);
        int still = 0;
        QObject::connect(&poll, &QTimer::timeout, &laidOut, [&] {
            const QSizeF now = w.TextArea1->document()->documentLayout()->documentSize();
            still = now == last ? still + 1 : 0;
            last = now;
            if (still >= 10)
                laidOut.quit();
        });
        poll.start(100);
        laidOut.exec();
        std::fprintf(stderr, "  editor laid out (%.0f lines counted) after %.0f ms (peak so far %.0f MB)\n",
                     last.height(), t.nsecsElapsed() / 1e6 - 1000, peakMegabytes());
    }
    const double laidOutMs = t.nsecsElapsed() / 1e6 - 1000;
    layoutStalls.stop();
    if (kind == u"output")
        return outputCase(w, n, startMs);
    if (kind.startsWith(u"paths-"))
        return pathsCase(w, kind, n);
    if (kind.startsWith(u"quitrun-"))
        return quitRunCase(std::move(window), home.path(), kind, n);
    // Scrolling through the book: to the end, the middle and the start;
    // at each, whether the editor draws the text (the end: its last line
    // of text in the view, inked).
    double scrollMs = 0;
    QStringList drawn;
    {
        QScrollBar *bar = w.TextArea1->verticalScrollBar();
        QWidget *view = w.TextArea1->viewport();
        const QColor base = w.TextArea1->palette().color(QPalette::Base);
        const auto inked = [&](const QRect &band) {
            const QImage shot = view->grab().toImage();
            for (int y = std::max(0, band.top()); y <= std::min(shot.height() - 1, band.bottom()); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixelColor(x, y) != base)
                        return true;
            return false;
        };
        for (const double at : {1.0, 0.5, 0.0}) {
            QElapsedTimer s;
            s.start();
            bar->setValue(int(bar->maximum() * at));
            QCoreApplication::processEvents();
            scrollMs = std::max(scrollMs, s.nsecsElapsed() / 1e6);
            QRect band = view->rect();
            if (at == 1.0) {
                QTextBlock last = w.TextArea1->document()->lastBlock();
                while (last.previous().isValid() && last.text().trimmed().isEmpty())
                    last = last.previous();
                band = w.TextArea1->cursorRect(QTextCursor(last));
            }
            const bool shown = view->rect().intersects(band) && inked(band);
            drawn << QStringLiteral("%1 %2").arg(at == 1.0 ? "end" : at == 0.5 ? "middle" : "start",
                                                 shown ? "drawn" : "BLANK");
        }
    }

    // Keystrokes deep in the book (at nine tenths of the text), typed into
    // the unlocked editor: how long each holds the window, from the key
    // until the events it leads to have run. Typed and then taken back, so
    // the text is as it was for what follows.
    std::vector<double> keys;
    {
        w.doedittoggle();
        QTextCursor deep(w.TextArea1->document());
        deep.setPosition(int(w.TextArea1->document()->characterCount() * 0.9));
        deep.movePosition(QTextCursor::EndOfBlock);
        w.TextArea1->setTextCursor(deep);
        for (int i = 0; i < 10; ++i) {
            const bool back = i % 2 == 1;
            QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                            back ? QString() : QStringLiteral("a"));
            QKeyEvent release(QEvent::KeyRelease, back ? Qt::Key_Backspace : Qt::Key_A, Qt::NoModifier,
                              back ? QString() : QStringLiteral("a"));
            QElapsedTimer k;
            k.start();
            QApplication::sendEvent(w.TextArea1->shown(), &press);
            QApplication::sendEvent(w.TextArea1->shown(), &release);
            QCoreApplication::processEvents();
            keys.push_back(k.nsecsElapsed() / 1e6);
        }
        w.doedittoggle();
        w.timerconvert->setMode(0);
        std::sort(keys.begin(), keys.end());
        std::fprintf(stderr, "  keystrokes at 9/10 of the text: median %.1f ms, longest %.1f ms\n", keys[keys.size() / 2],
                     keys.back());
    }

    // From here the GUI thread is watched: over the conversion after an
    // edit (from the timer's tick until the render has delivered) and over
    // the whole sequence of an edit, its conversion, a save, another edit
    // and a save. Each step runs from the event loop, as a timer or a
    // click would run it, and the benchmark waits for the state it leads
    // to (the conversion may finish after the step has returned).
    StallWatch conversionStalls, sequenceStalls, afterTickStalls, saveStalls;
    auto checked = [&](const std::function<bool()> &state) {
        return [&, state] {
            QElapsedTimer own;
            own.start();
            const bool done = state();
            for (StallWatch *s : {&conversionStalls, &sequenceStalls, &afterTickStalls, &saveStalls})
                s->excuse(own.nsecsElapsed() / 1e6);
            return done;
        };
    };
    auto await = [&](const char *what, const std::function<bool()> &state) {
        if (!benchwindow::waitFor(checked(state), 600000))
            std::fprintf(stderr, "  %s did not happen within 600 s\n", what);
    };
    // Runs step from the event loop; answers how long it held the window.
    auto step = [&](const std::function<void()> &work) {
        double held = -1;
        QTimer::singleShot(0, [&] {
            QElapsedTimer s;
            s.start();
            work();
            held = s.nsecsElapsed() / 1e6;
        });
        benchwindow::waitFor([&] { return held >= 0; }, 900000, 1);
        return held;
    };
    // The editor's text after an edit at its end (read outside the watch).
    QTextCursor end(w.TextArea1->document());
    auto typeAtEnd = [&](const QString &s) {
        end.movePosition(QTextCursor::End);
        end.insertText(s);
        QElapsedTimer own;
        own.start();
        QString text = w.editorText();
        for (StallWatch *sw : {&conversionStalls, &sequenceStalls})
            sw->excuse(own.nsecsElapsed() / 1e6);
        return text;
    };

    // An edit, converted as the conversion timer does three seconds after
    // it: its page in ghall, then the render's. The edit adds a chapter, so
    // that the index (its rows, its links page) changes too.
    const QString edited = typeAtEnd(QStringLiteral("\n\n\n\n\n\nA Chapter Added\n\nx"));
    sequenceStalls.start();
    conversionStalls.start();
    t.restart();
    const double tickMs = step([&] { w.timerconvert_Action(w.timerconvert); });
    // The conversion itself, its delivery and the render, once the tick's
    // handler (the index refresh before the conversion) has returned.
    afterTickStalls.start();
    await("the conversion of the edit", [&] {
        return benchwindow::converted(w, edited) && (benchwindow::yellowPage(w.session().preview().page()) || benchwindow::rendered(w, edited));
    });
    const double convertMs = t.nsecsElapsed() / 1e6;
    await("the render of the edit", [&] { return benchwindow::rendered(w, edited); });
    const double renderMs = t.nsecsElapsed() / 1e6;
    conversionStalls.stop();
    afterTickStalls.stop();

    // A save of the text as converted: the book file, its dated copy and
    // the Desktop copy, written on the book file's worker. The window's
    // hold is the step itself and the longest stall from then until the
    // save is told, its Desktop copy written and the render delivered.
    auto saveAndWait = [&](const QString &text, double *doneMs, double *longestMs) {
        bool saved = false, told = false;
        saveStalls.start();
        QElapsedTimer whole;
        whole.start();
        const double held = step([&] {
            w.dosave([&](bool ok) {
                saved = ok;
                told = true;
            });
        });
        await("the save", [&] { return told && !w.bookFile().busy(); });
        *doneMs = whole.nsecsElapsed() / 1e6;
        await("the render after the save", [&] { return benchwindow::rendered(w, text) && !w.bookFile().busy(); });
        saveStalls.stop();
        *longestMs = std::max(held, saveStalls.longest());
        return saved;
    };
    double saveDoneMs = 0, saveHoldMs = 0, editSaveDoneMs = 0, editSaveHoldMs = 0;
    const bool saved = saveAndWait(edited, &saveDoneMs, &saveHoldMs);

    // A save right after an edit (another chapter), which converts the
    // text too.
    const QString editedAgain = typeAtEnd(QStringLiteral("\n\n\n\n\n\nAnother Chapter\n\ny"));
    const bool savedAgain = saveAndWait(editedAgain, &editSaveDoneMs, &editSaveHoldMs);
    sequenceStalls.stop();

    // Two saves, the second asked for right after the first (an edit
    // between): how long after its key the book file holds the second
    // one's text (by its size: the edit makes it one byte longer).
    double secondOnDiskMs = -1;
    {
        const QString book = w.bookNames().book();
        typeAtEnd(QStringLiteral("1"));
        step([&] { w.dosave(); });
        const QString second = typeAtEnd(QStringLiteral("2"));
        const qint64 size = bookfile::bookFileContent(second, w.geol).toUtf8().size();
        QElapsedTimer key;
        key.start();
        step([&] { w.dosave(); });
        await("the second save on the disk", [&] {
            if (textfile::stampOf(book).size == size && secondOnDiskMs < 0)
                secondOnDiskMs = key.nsecsElapsed() / 1e6;
            return secondOnDiskMs >= 0;
        });
        await("the two saves", [&] { return !w.bookFile().busy() && benchwindow::rendered(w, second); });
    }

    // One chapter and back after an edit in it, a second later: the split,
    // then the join and its save. The hold is the longest of the steps and the stalls
    // until the save is told and written.
    saveStalls.start();
    w.chaptermenu->setMenuValue(std::min(3, w.chaptermenu->rowCount() - 1));
    const double oneMs = step([&] { w.dooneorall(QStringLiteral("one")); });
    QTextCursor inChapter(w.TextArea1->document());
    inChapter.movePosition(QTextCursor::End);
    inChapter.insertText(QStringLiteral(" z"));
    // A pause in typing hands the book over for an end signal: the hand-over
    // as the pause makes it, the next keystroke, the join that the window
    // no longer makes at a pause, and the signal's thread's copy (the join,
    // its write and sync) as the signal comes.
    const double handOverMs = step([&] { w.session().handOver(); });
    const double keyAfterMs = step([&] { inChapter.insertText(QStringLiteral("z")); });
    // The join is the benchmark's own work here, not the window's.
    const double joinMs = step([&] {
        QElapsedTimer own;
        own.start();
        (void)w.bookText();
        saveStalls.excuse(own.nsecsElapsed() / 1e6);
    });
    // The copy is made on a thread of its own, as the signal's thread
    // makes it: the window goes on meanwhile (its stalls count).
    std::atomic<bool> keptCopy{false};
    std::atomic<double> keepMs{0};
    std::thread signalThread([&w, &keptCopy, &keepMs] {
        QElapsedTimer keep;
        keep.start();
        keptCopy = !w.bookFile().copies().keepHandedOver().isEmpty();
        keepMs = keep.nsecsElapsed() / 1e6;
    });
    await("the signal's copy", [&] { return keepMs.load() > 0; });
    signalThread.join();
    // The author's pause before going back (the window's work meanwhile
    // counts in the hold).
    BenchHome::settle(1000);
    const double allMs = step([&] { w.dooneorall(QStringLiteral("all")); });
    await("the save of the join", [&] { return !w.bookFile().busy(); });
    saveStalls.stop();
    const double switchHoldMs = std::max({oneMs, allMs, saveStalls.longest()});

    // The memory once the previews have had the render's page of the book
    // as it now stands (and the cross-check's reload 3 s after it).
    const QString joined = w.editorText();
    await("the render of the join", [&] { return benchwindow::rendered(w, joined); });
    BenchHome::settle(4000);
    const benchmemory::Memory memory = benchmemory::now();

    std::printf("%-8s %6d  %5.1f MB  %6d chapters | start %5.0f ms | save held %4.0f ms (done %5.0f ms) | save after "
                "an edit held %4.0f ms (done %5.0f ms) | convert after an edit %5.0f ms | render done %5.0f ms | editor "
                "laid out %5.0f ms | peak %5.0f MB%s\n",
                qPrintable(kind), n, megabytes, int(w.chapterView().gchapters().size()) - 2, startMs, saveHoldMs, saveDoneMs, editSaveHoldMs,
                editSaveDoneMs, convertMs, renderedMs, laidOutMs, peakMegabytes(),
                saved && savedAgain ? "" : "  (save FAILED)");
    std::printf("  conversion after an edit: the tick held the window %.0f ms; its page in ghall after %.0f ms, the "
                "render delivered after %.0f ms; longest GUI-thread stall %.0f ms (%d over 100 ms)\n",
                tickMs, convertMs, renderMs, conversionStalls.longest(), conversionStalls.over100());
    std::printf("  after the tick's handler, until the render delivered: longest GUI-thread stall %.0f ms (%d over "
                "100 ms)\n",
                afterTickStalls.longest(), afterTickStalls.over100());
    std::printf("  edit, conversion, save, edit, save: longest GUI-thread stall %.0f ms (%d over 100 ms)\n",
                sequenceStalls.longest(), sequenceStalls.over100());
    std::printf("  a keystroke at 9/10 of the text held the window %.1f ms (median of %zu), %.1f ms at the longest\n",
                keys[keys.size() / 2], keys.size(), keys.back());
    std::printf("  one chapter and back after an edit: %.0f ms in, %.0f ms back, the window held %.0f ms at the "
                "longest until the save was written\n",
                oneMs, allMs, switchHoldMs);
    std::printf("  in one chapter, a pause's hand-over held the window %.2f ms, the next keystroke %.2f ms (the join "
                "it no longer makes there: %.0f ms); the signal's copy of the book %s after %.0f ms\n",
                handOverMs, keyAfterMs, joinMs, keptCopy.load() ? "written" : "NOT WRITTEN", keepMs.load());
    std::printf("  a save asked for right after another: its text on the disk %.0f ms after its key\n", secondOnDiskMs);
    std::printf("  start to laid out: longest GUI-thread stall %.0f ms; a scroll to the end, the middle and the start "
                "held it %.0f ms at the longest (%s)\n",
                layoutStalls.longest(), scrollMs, qPrintable(drawn.join(QStringLiteral(", "))));
    std::printf("  after the edit and the two saves: %s\n", benchmemory::line(memory).c_str());
    std::fflush(stdout);
    return saved && savedAgain ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    auto isQuit = [](const char *a) {
        for (const char *how : {"quit-", "quitsave-", "quitoutput-", "quitsaveoutput-", "quitsavelate-", "closeone-"})
            if (std::strncmp(a, how, std::strlen(how)) == 0)
                return true;
        return false;
    };
    auto isKind = [&isQuit](const char *a) {
        return std::strcmp(a, "mb") == 0 || std::strcmp(a, "chapters") == 0 || std::strcmp(a, "line") == 0
               || std::strcmp(a, "paragraph") == 0 || std::strcmp(a, "output") == 0 || std::strcmp(a, "term") == 0
               || std::strncmp(a, "paths-", 6) == 0 || isQuit(a) || std::strncmp(a, "quitrun-", 8) == 0;
    };
    const QString novel = argc > 1 && argv[1][0] && !isKind(argv[1]) ? QString::fromLocal8Bit(argv[1])
                                                                     : corpusbook::defaultNovelPath();
    const int at = argc > 1 && isKind(argv[1]) ? 1 : 2;
    if (argc > at + 1 && std::strcmp(argv[at], "term") == 0) {
        QCoreApplication app(argc, argv);
        return termCase(argv[0], novel, std::atoi(argv[at + 1]));
    }
    if (argc > at + 1 && isQuit(argv[at])) {
        QCoreApplication app(argc, argv);
        return quitCase(argv[0], novel, QString::fromLatin1(argv[at]), std::atoi(argv[at + 1]));
    }
    if (argc > at + 1)
        return runCase(argc, argv, novel, QString::fromLatin1(argv[at]), std::atoi(argv[at + 1]));

    // Every case in a process of its own, so each peak is its own.
    QCoreApplication app(argc, argv);
    const struct {
        const char *kind;
        int n;
    } cases[] = {{"mb", 5},         {"mb", 10},         {"mb", 20},   {"chapters", 25000},
                 {"chapters", 50000}, {"chapters", 100000}, {"line", 1}, {"paragraph", 6},
                 {"output", 10000},  {"term", 10000}, {"paths-mb", 20}, {"paths-chapters", 100000},
                 {"quit-mb", 20},    {"quit-chapters", 100000}, {"quitsave-mb", 20}, {"quitsave-chapters", 100000},
                 {"quitoutput-mb", 20}, {"quitoutput-chapters", 100000}, {"quitsaveoutput-mb", 20},
                 {"quitsaveoutput-chapters", 100000}, {"quitsavelate-mb", 20}, {"quitsavelate-chapters", 100000},
                 {"closeone-mb", 20}, {"closeone-chapters", 100000}};
    int failures = 0;
    for (const auto &c : cases) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(argv[0]),
                {novel, QString::fromLatin1(c.kind), QString::number(c.n)});
        p.waitForFinished(-1);
        failures += p.exitCode() != 0;
    }
    return failures ? 1 : 0;
}
