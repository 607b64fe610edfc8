// The book survives a disk that fails late, a slow disk, a save cut short
// and a run ended from outside, as the author meets them in the window
// (the rules themselves are tested on the book file's owner, in
// tst_bookfileowner):
// - a save whose write fails is never reported as saved, the editor keeps
//   its text, and closing asks;
// - on a slow disk the window goes on while a save writes: the author
//   types, saves again and quits, and the book ends with the last text
//   saved, every dated copy whole, "saved" said only once written;
// - what a save cut short by kill -9 left behind goes at the next start;
// - SIGTERM, SIGHUP and SIGINT to a running vaxo, and the session manager's
//   request, keep the edits not saved in a dated "-recovered" copy beside
//   the book (on the Desktop when the working folder is gone), the book
//   untouched, and the next start tells where it is.
//
// The failures come from a shim preloaded into this test (tests/shim): the
// test runs itself again with it when it was started without. The run that
// a signal ends is this test executable started again as a vaxo.

#include "app/app.h"
#include "bookfixture.h"
#include "corpusbook.h"
#include "export/outputrun.h"
#include "failshimcontrol.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "kits/prompts.h"
#include "kits/wholefolder.h"
#include "testenv.h"
#include "window/window1.h"

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QTextCursor>
#include <QThread>

#include <atomic>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using bookfixture::bytesOf;
using bookfixture::closeAsks;
using bookfixture::writeBytes;
using failshim::Armed;

const QString &kBook = bookfixture::kSavedBook;
const char *const kEditedRun = "VAXO_TEST_EDITED_RUN";
// The other run saves on a slow disk after its edit (and is killed then).
const char *const kSavingRun = "VAXO_TEST_SAVING_RUN";
// The other run starts Output after its edit (and is ended by a signal
// while the run typesets).
const char *const kOutputRun = "VAXO_TEST_OUTPUT_RUN";
// The other run's Desktop writes go slowly (Output is killed while it
// writes the EPUB).
const char *const kSlowDesktopRun = "VAXO_TEST_SLOW_DESKTOP_RUN";
// The other run's file system cannot exchange two folders on the Desktop,
// and its Output is held for good once the earlier EPUB folder is set
// aside, before the new one takes its place (it is killed there).
const char *const kNoExchangeRun = "VAXO_TEST_NO_EXCHANGE_RUN";
// The other run hands over its text at a pause in typing, types on, and
// then holds its window's thread busy for good (says "busy").
const char *const kBusyRun = "VAXO_TEST_BUSY_RUN";
// The other run, in the mode given ("all", or "one": the next chapter shown
// alone), types kPaused at the end of the editor, waits for the pause in
// typing to hand the book over, then types kAfterPause; with "busy" after
// the mode its window's thread is then held for good (says "busy").
const char *const kPauseRun = "VAXO_TEST_PAUSE_RUN";
// The other run's syncs of the files given go slowly: "<ms> <where>" as
// the failure shim takes them, and " save" after them: it saves then (and
// is killed while a sync of that save is under way).
const char *const kSlowSyncRun = "VAXO_TEST_SLOW_SYNC_RUN";
// The other run saves its edit (Ctrl+S) and quits at once (File > Quit),
// and ends as the program does.
const char *const kQuitRun = "VAXO_TEST_QUIT_RUN";
const QString kPaused = " Typed before the pause.";
const QString kAfterPause = " Typed after it.";
// With kPauseRun: what the other run does after the words typed after the
// pause ("pause": it types none; "save": a save whose syncs take 5 s, then
// kAfterSave typed; "output": Output, under way; "cut": one chapter asked
// for, its chapters still being cut; "question": Close, its question
// shown; "saved, then a key": a save, and kAfterSave typed at once;
// "saved": a save alone, once the pause's copy stands), before its
// window is held busy or left free.
const char *const kEndStateRun = "VAXO_TEST_END_STATE_RUN";
const QString kAfterSave = " Typed while it saved.";

// Every file under a folder (hidden ones too) with its bytes, by its path
// relative to the folder.
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(folder).relativeFilePath(path), bookfixture::bytesOf(path));
    }
    return tree;
}

// The hidden folders and files that this program's writes make, anywhere
// under a folder.
QStringList hiddenWrites(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().contains(QRegularExpression("^\\..*\\.vaxo-\\d+-")))
            found << path;
    }
    return found;
}

// The dated copies of a kind ("" for the plain ones) in the folder.
QStringList datedCopies(const QString &folder, const QString &kind = {})
{
    const QRegularExpression name("^howto-40--\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d"
                                  + (kind.isEmpty() ? QString() : "-" + kind) + "(-\\d+)?\\.qxm$");
    return QDir(folder).entryList(QDir::Files).filter(name);
}

// The hidden temporary files of writes in a folder.
QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("\\.vaxo-\\d+-"));
}

// Waits for the run's next line; answers whether it is `line`.
bool saysNext(QProcess &run, const QByteArray &line, const char *what)
{
    return testenv::waitFor([&] { return run.canReadLine() || run.state() == QProcess::NotRunning; },
                            testenv::kProgramBound, what)
           && run.readLine() == line;
}

// Starts this test again as the other run, with the variables given, and
// waits for the line it says first.
bool startOtherRun(QProcess &run, const QList<std::pair<const char *, QString>> &variables, const QByteArray &line)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        env.insert(name, value);
    run.setProcessEnvironment(env);
    run.start(QCoreApplication::applicationFilePath(), QStringList{});
    return run.waitForStarted(testenv::kProgramBound) && saysNext(run, line, "the other run");
}

// A window on the test book after a first Output: its products stand on
// the Desktop (none when the run did not end).
std::unique_ptr<Window1> windowAfterAnOutput()
{
    bookfixture::prepare(kBook);
    auto w = bookfixture::open();
    if (!bookfixture::converted(*w))
        return nullptr;
    w->outputbutton->onAction();
    if (!bookfixture::outputDone(*w))
        return nullptr;
    return w;
}

// Sends the run a signal and holds that the run ends by it.
void endBySignal(QProcess &run, int signal)
{
    QVERIFY(testenv::signalChild(run.processId(), signal));
    QVERIFY(run.waitForFinished(testenv::kProgramBound));
    QCOMPARE(run.exitStatus(), QProcess::CrashExit);
    QCOMPARE(run.exitCode(), signal);
}
}  // namespace

class TstDurable : public QObject {
    Q_OBJECT

    App *app() { return static_cast<App *>(QCoreApplication::instance()); }

private slots:
    void initTestCase()
    {
        QVERIFY2(failshim::loaded(), "the failure shim is not loaded");
    }

    void cleanup()
    {
        failshim::shim().disarm();
        BookFile::setBeforePlaceHook({});
        wholefolder::setBeforePlaceHook({});
        wholefolder::setAsideHook({});
        QDir::setCurrent(qEnvironmentVariable("HOME"));
    }

    // A save on a full disk, by Ctrl+S and by the save button: never
    // "saved", the book byte for byte as it was, the system's reason told
    // for each, the text in the editor, and closing asks. Once the disk
    // has room the same save goes through.
    void failedSaveIsToldAndKeepsTheText()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        auto w = bookfixture::open();
        bookfixture::typeAtEnd(*w, "New words that must not be lost.");
        const QString typed = w->TextArea1->text();
        Notifier::instance().clearLog();
        Prompts::clear();
        {
            Armed full("write", ENOSPC, folder + "/");
            w->findChild<QAction *>("stuffsnowball")->trigger();
            QVERIFY(bookfixture::savesDone(*w));
            w->savebutton_Action(w->savebutton);
            QVERIFY(bookfixture::savesDone(*w));
        }
        QCOMPARE(bytesOf(book), kBook.toUtf8());
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        QCOMPARE(w->TextArea1->text(), typed);
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 2);
        for (const QString &told : shown)
            QVERIFY2(told.contains("could not be saved to \"" + book + "\"")
                         && told.contains(QString::fromLocal8Bit(strerror(ENOSPC))),
                     qPrintable(told));
        w->show();
        closeAsks(*w);

        Prompts::clear();
        QVERIFY(bookfixture::save(*w));
        QVERIFY(Notifier::instance().spoken().contains("saved"));
        QVERIFY(bytesOf(book).endsWith("New words that must not be lost.\n"));
        QCOMPARE(datedCopies(folder).size(), 1);
        QVERIFY2(Prompts::shownMessages().isEmpty(), qPrintable(Prompts::shownMessages().join('|')));
    }

    // On a slow disk the window goes on while a save writes: the author
    // types on, saves again and quits. "saved" comes only once a save is
    // written; the book ends with the last text, every dated copy whole.
    void slowDiskWhileTypingSavingAndQuitting()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        auto w = bookfixture::open();
        w->show();
        QAction *save = w->findChild<QAction *>("stuffsnowball");
        Armed slow("slow", 50, folder + "/");
        // The first save is held right before it puts the book in place
        // until the author has typed on and saved again.
        QSemaphore reached, go;
        BookFile::setBeforePlaceHook([&](const QString &) {
            reached.release();
            go.acquire();
        });
        Notifier::instance().clearLog();
        bookfixture::typeAtEnd(*w, "One.");
        save->trigger();
        QVERIFY(testenv::waitFor([&] { return reached.tryAcquire(); }, testenv::kStateBound, "the first save's writes"));
        // Handed over: nothing written or said yet, and the editor takes
        // the next words at once.
        QVERIFY(w->bookFile().busy());
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        QCOMPARE(bytesOf(book), kBook.toUtf8());
        bookfixture::typeAtEnd(*w, " Two.");
        save->trigger();
        bookfixture::typeAtEnd(*w, " Three.");
        QVERIFY(!Notifier::instance().spoken().contains("saved"));
        go.release(3);
        const QString last = w->TextArea1->text();
        Prompts::clear();
        Prompts::scriptAnswer(0);  // save
        w->close();
        BookFile::setBeforePlaceHook({});
        // The window goes once the book holds the last text (the Desktop
        // copy of its page follows beside it).
        QCOMPARE(QString::fromUtf8(bytesOf(book)), last + "\n");
        QVERIFY(bookfixture::savesDone(*w));
        QCOMPARE(Prompts::shown().size(), 1);
        QCOMPARE(Notifier::instance().spoken().count("saved"), 3);
        const QStringList dated = datedCopies(folder);
        QCOMPARE(dated.size(), 3);
        for (const QString &name : dated) {
            const QString held = QString::fromUtf8(bytesOf(folder + "/" + name));
            QVERIFY2(held == kBook + "One.\n" || held == kBook + "One. Two.\n" || held == last + "\n",
                     qPrintable(held));
        }
        QVERIFY(temporaries(folder).isEmpty());
    }

    // A save cut short by kill -9 (on a slow disk, while it writes): the
    // book is whole (the old text), no partial file has a dated copy's
    // name, and the next start leaves no hidden file: what the save had
    // written of its text is kept under a name of its own (whole, or cut
    // short), and named.
    void killedSaveLeavesNothingBehind()
    {
        // The other run writes slowly, and is held right before it puts the
        // book in place: killed there, its book's file is left behind.
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, "Words of a save that is cut short."}, {kSavingRun, "1"}},
                              "edited\n"));
        QVERIFY(testenv::waitFor([&] { return !temporaries(folder).isEmpty(); }, testenv::kStateBound,
                                 "the save's writes"));
        QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
        QVERIFY(run.waitForFinished(testenv::kProgramBound));
        QVERIFY(!temporaries(folder).isEmpty());
        QCOMPARE(bytesOf(book), kBook.toUtf8());
        for (const QString &name : datedCopies(folder))
            QCOMPARE(bytesOf(folder + "/" + name), (kBook + "Words of a save that is cut short.\n").toUtf8());

        Prompts::clear();
        auto w = bookfixture::open();
        QCOMPARE(w->TextArea1->text(), kBook);
        QVERIFY(temporaries(folder).isEmpty());
        QVERIFY(temporaries(folder + "/..").isEmpty());
        const QByteArray saved = (kBook + "Words of a save that is cut short.\n").toUtf8();
        const QString told = Prompts::shownMessages().join('|');
        for (const QString &kind : {QStringLiteral("recovered"), QStringLiteral("cut-short")}) {
            for (const QString &name : datedCopies(folder, kind)) {
                const QByteArray held = bytesOf(folder + "/" + name);
                QVERIFY(kind == "recovered" ? held == saved : saved.startsWith(held));
                QVERIFY2(told.contains(folder + "/" + name), qPrintable(told));
            }
        }
    }

    // A signal that ends a running vaxo with edits not saved: the edits are
    // kept in a dated "-recovered" copy beside the book, the book is not
    // touched, the run ends by the signal as before, and the next start
    // tells where the copy is (every start does, until the author removes
    // it). Without unsaved edits nothing is written.
    void signalKeepsUnsavedEdits_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("typed");
        QTest::newRow("SIGTERM (shutdown)") << int(SIGTERM) << "Words typed before the shutdown.";
        QTest::newRow("SIGHUP (logout)") << int(SIGHUP) << "Words typed before the logout.";
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << "Words typed before Ctrl+C.";
        QTest::newRow("SIGTERM, nothing unsaved") << int(SIGTERM) << "";
        QTest::newRow("SIGTERM, the working folder moved away") << int(SIGTERM) << "Words typed, folder gone.";
    }
    void signalKeepsUnsavedEdits()
    {
        QFETCH(int, signal);
        QFETCH(QString, typed);
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";

        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, typed.isEmpty() ? "-" : typed}}, "edited\n"));
        const bool moved = QString(QTest::currentDataTag()).contains("moved");
        const QString away = folder + "-moved";
        if (moved)
            QVERIFY(QDir().rename(folder, away));
        endBySignal(run, signal);
        if (QTest::currentTestFailed())
            return;
        if (moved)
            QVERIFY(QDir().rename(away, folder));

        QCOMPARE(bytesOf(book), kBook.toUtf8());
        QVERIFY(datedCopies(folder).isEmpty());
        // Beside the book, or on the Desktop when the folder was gone.
        const QString keptIn = moved ? QFileInfo(folder).absolutePath() : folder;
        const QStringList recovered = datedCopies(keptIn, "recovered");
        if (typed.isEmpty()) {
            QVERIFY(recovered.isEmpty());
        } else {
            QCOMPARE(recovered.size(), 1);
            QCOMPARE(QString::fromUtf8(bytesOf(keptIn + "/" + recovered[0])), kBook + typed + "\n");
        }

        // The next start tells where, and so does every start after it
        // until the author removes the copy.
        Prompts::clear();
        {
            auto w = bookfixture::open();
            QCOMPARE(w->TextArea1->text(), kBook);
            const QStringList shown = Prompts::shownMessages();
            if (typed.isEmpty()) {
                QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
            } else {
                QCOMPARE(shown.size(), 1);
                QVERIFY2(shown[0].contains(keptIn + "/" + recovered[0]) && shown[0].contains("not saved"),
                         qPrintable(shown[0]));
            }
        }
        Prompts::clear();
        {
            auto again = bookfixture::open();
            const QStringList shown = Prompts::shownMessages();
            QCOMPARE(datedCopies(keptIn, "recovered"), recovered);
            if (typed.isEmpty())
                QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
            else
                QVERIFY2(shown.size() == 1 && shown[0].contains(keptIn + "/" + recovered[0]), qPrintable(shown.join('|')));
        }
        for (const QString &name : recovered)
            QVERIFY(QFile::remove(keptIn + "/" + name));
        Prompts::clear();
        auto removed = bookfixture::open();
        QVERIFY2(Prompts::shownMessages().isEmpty(), qPrintable(Prompts::shownMessages().join('|')));
    }

    // SIGTERM while Output typesets a long book: the edits not saved are
    // kept at once, the run is stopped, and nothing it left stands in place
    // of a product: no PDF, no e-book folder, no file half written.
    void signalDuringOutputRun()
    {
        QString book = kBook;
        for (int chapter = 3; chapter < 800; ++chapter)
            book += QString("\n\n\n\n\nChapter %1\n\nIt went on, page after page, for a long while yet.\n").arg(chapter);
        const QString folder = bookfixture::prepare(book);
        const QString desktop = QFileInfo(folder).absolutePath();
        const QString typed = "Words typed while Output ran.";
        writeBytes(desktop + "/howto5.html", "an earlier run's page");

        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, typed}, {kOutputRun, "1"}}, "edited\n"));
        QVERIFY(saysNext(run, "output\n", "the output run to begin"));
        endBySignal(run, SIGTERM);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(bytesOf(folder + "/howto-40.qxm"), book.toUtf8());
        const QStringList recovered = datedCopies(folder, "recovered");
        QCOMPARE(recovered.size(), 1);
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/" + recovered[0])), book + typed + "\n");
        // The run's text copy may stand (it is whole); nothing else of it.
        QVERIFY(QDir(desktop + "/howto-pdf").entryList({"*.pdf"}, QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(temporaries(desktop + "/howto-pdf").isEmpty());
        QVERIFY(temporaries(desktop).isEmpty());
        for (const char *product : {"howto-epub", "howto-html5", "howto-mobi"})
            QVERIFY2(!QFileInfo::exists(desktop + "/" + product), product);
        QCOMPARE(bytesOf(desktop + "/howto5.html"), QByteArray("an earlier run's page"));
    }

    // Four saves while the first is held on a slow disk: the other three
    // join into one write, and a program appends to the book while that
    // write runs. The author hears "saved" once a write (twice), reads the
    // outside message once, and each write gives one dated copy.
    void joinedSavesAnswerOnce()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        auto w = bookfixture::open();
        w->show();
        QAction *save = w->findChild<QAction *>("stuffsnowball");
        QSemaphore reached, go;
        std::atomic<int> writes{0};
        const QByteArray outside = "\n\n\n\n\n\nChapter 3\n\nAppended by a sync client.\n";
        BookFile::setBeforePlaceHook([&](const QString &path) {
            if (++writes == 1) {
                reached.release();
                go.acquire();
                return;
            }
            QFile f(path);
            if (f.open(QIODevice::Append))
                f.write(outside);
        });
        Notifier::instance().clearLog();
        Prompts::clear();
        bookfixture::typeAtEnd(*w, "One.");
        save->trigger();
        QVERIFY(testenv::waitFor([&] { return reached.tryAcquire(); }, testenv::kStateBound, "the first save"));
        for (const char *more : {" Two.", " Three.", " Four."}) {
            bookfixture::typeAtEnd(*w, more);
            save->trigger();
        }
        QCOMPARE(w->bookFile().savesPending(), 4);
        go.release();
        QVERIFY(bookfixture::savesDone(*w));
        QCOMPARE(writes.load(), 2);
        QCOMPARE(Notifier::instance().spoken().count("saved"), 2);
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("changed outside"), qPrintable(shown[0]));
        QCOMPARE(datedCopies(folder).size(), 2);
        const QStringList kept = datedCopies(folder, "outside");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(folder + "/" + kept[0]), (kBook + "One.\n").toUtf8() + outside);
        QCOMPARE(QString::fromUtf8(bytesOf(book)), kBook + "One. Two. Three. Four.\n");
    }

    // The save button's finish sound comes after the save's words, once a
    // write: nothing while the save is held before its place, one sound
    // for two presses that one write carried, none for a failed save.
    void saveButtonSoundsAfterTheSave()
    {
        const QString folder = bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        QSemaphore reached, go;
        BookFile::setBeforePlaceHook([&](const QString &) {
            reached.release();
            go.acquire();
        });
        const int plays = w->MoviePlayer1->playCount();
        Notifier::instance().clearLog();
        bookfixture::typeAtEnd(*w, "One.");
        w->savebutton_Action(w->savebutton);
        QVERIFY(testenv::waitFor([&] { return reached.tryAcquire(); }, testenv::kStateBound, "the first save"));
        bookfixture::typeAtEnd(*w, " Two.");
        w->savebutton_Action(w->savebutton);
        w->savebutton_Action(w->savebutton);
        QCOMPARE(w->MoviePlayer1->playCount(), plays);
        go.release(2);
        QVERIFY(bookfixture::savesDone(*w));
        BookFile::setBeforePlaceHook({});
        QCOMPARE(Notifier::instance().spoken().count("saved"), 2);
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 2);

        bookfixture::typeAtEnd(*w, " Three.");
        {
            Armed full("write", ENOSPC, folder + "/");
            w->savebutton_Action(w->savebutton);
            QVERIFY(bookfixture::savesDone(*w));
        }
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 2);
    }

    // An Output whose write of the EPUB's navigation file fails on a full
    // disk: the EPUB stays byte for byte as the earlier run left it (the
    // author's own file in it too), the message names it, nothing hidden
    // is left; the other products are renewed.
    void failedOutputWriteKeepsTheEarlierProduct()
    {
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
        auto w = windowAfterAnOutput();
        QVERIFY(w);
        bookfixture::writeBytes(desktop + "/howto-epub/cover-notes.txt", "the author's");
        const QMap<QString, QByteArray> epub = treeOf(desktop + "/howto-epub");
        QVERIFY(epub.contains("howto.ncx") && epub.contains("howto.opf") && epub.contains("META-INF/container.xml"));

        bookfixture::typeAtEnd(*w, "\n\nA paragraph of the second run.");
        Prompts::clear();
        {
            Armed full("write", ENOSPC, "*/.howto.ncx.vaxo-");
            w->outputbutton->onAction();
            QVERIFY(bookfixture::outputDone(*w));
        }
        QCOMPARE(treeOf(desktop + "/howto-epub"), epub);
        QVERIFY(bytesOf(desktop + "/howto5.html").contains("A paragraph of the second run."));
        QVERIFY(bytesOf(desktop + "/howto-mobi/howto-mobi.html").contains("A paragraph of the second run."));
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains("howto-epub (howto-epub/howto.ncx could not be written: "
                                   + QString::fromLocal8Bit(strerror(ENOSPC)) + ")")
                     && shown[0].contains("stays as it was"),
                 qPrintable(shown[0]));
        QCOMPARE(shown[0].count(" could not be written"), 1);
        QCOMPARE(hiddenWrites(desktop), QStringList());
    }

    // Output killed while it writes the EPUB (kill -9, on a slow disk):
    // every earlier product stands byte for byte, and the next start
    // removes the hidden folder the killed run was writing.
    void killedOutputKeepsTheEarlierProducts()
    {
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
        QVERIFY(windowAfterAnOutput());
        QMap<QString, QMap<QString, QByteArray>> products;
        for (const QString &product : QStringList{"howto-epub", "howto-html5", "howto-mobi"})
            products.insert(product, treeOf(desktop + "/" + product));
        const QByteArray page5 = bytesOf(desktop + "/howto5.html");

        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, "\n\nWords of a run that is killed."}, {kOutputRun, "1"},
                                    {kSlowDesktopRun, "1"}},
                              "edited\n"));
        // Killed once the hidden EPUB folder holds a file or two.
        QVERIFY(testenv::waitFor(
            [&] {
                for (const QString &hidden : hiddenWrites(desktop)) {
                    if (hidden.contains("/.howto-epub.vaxo-") && QFileInfo::exists(hidden + "/mimetype"))
                        return true;
                }
                return false;
            },
            testenv::kProgramBound, "the EPUB's writes"));
        QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
        QVERIFY(run.waitForFinished(testenv::kProgramBound));
        QVERIFY(!hiddenWrites(desktop).isEmpty());
        for (const QString &product : products.keys())
            QCOMPARE(treeOf(desktop + "/" + product), products[product]);
        QCOMPARE(bytesOf(desktop + "/howto5.html"), page5);

        auto w = bookfixture::open();
        QCOMPARE(hiddenWrites(desktop), QStringList());
        for (const QString &product : products.keys())
            QCOMPARE(treeOf(desktop + "/" + product), products[product]);
    }

    // Output killed on a file system that cannot exchange two folders,
    // between its two renames: the earlier EPUB folder is set aside and the
    // new one is not yet in its place. A start puts the earlier folder back
    // with the author's files and says so; where a folder without them
    // stands by then (as an Output made it), both hidden folders are kept
    // and named at every start. The author's files are never lost, through
    // an Output and another start after it.
    void killBetweenTheRenamesKeepsTheAuthorsFiles_data()
    {
        QTest::addColumn<bool>("madeMeanwhile");
        QTest::newRow("nothing in its place") << false;
        QTest::newRow("a folder without the author's files in its place") << true;
    }

    void killBetweenTheRenamesKeepsTheAuthorsFiles()
    {
        QFETCH(bool, madeMeanwhile);
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop";
        const QString epub = desktop + "/howto-epub";
        QVERIFY(windowAfterAnOutput());
        // The author's files in the EPUB folder: a picture, a folder of
        // notes and a link.
        const QStringList authors{"mycover.jpg", "mine/notes.txt", "cover-link.jpg"};
        writeBytes(epub + "/mycover.jpg", "the author's cover");
        QVERIFY(QDir().mkpath(epub + "/mine"));
        writeBytes(epub + "/mine/notes.txt", "the author's notes");
        QVERIFY(QFile::link("mycover.jpg", epub + "/cover-link.jpg"));
        const QMap<QString, QByteArray> earlier = treeOf(epub);
        for (const QString &file : authors)
            QVERIFY2(earlier.contains(file), qPrintable(file));

        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, "\n\nWords of a run killed between its renames."}, {kOutputRun, "1"},
                                    {kNoExchangeRun, "1"}},
                              "edited\n"));
        auto hiddenEpubs = [&] {
            return QDir(desktop).entryList(QDir::Dirs | QDir::Hidden).filter(".howto-epub.vaxo-");
        };
        QVERIFY(testenv::waitFor(
            [&] { return !QFileInfo::exists(epub) && !hiddenEpubs().filter(QRegularExpression("^\\.\\.")).isEmpty(); },
            testenv::kProgramBound, "the earlier EPUB folder set aside"));
        QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
        QVERIFY(run.waitForFinished(testenv::kProgramBound));
        // The new folder whole and the earlier one, both hidden.
        const QStringList hidden = hiddenEpubs();
        QCOMPARE(hidden.size(), 2);
        QVERIFY(!QFileInfo::exists(epub + "/mimetype"));
        if (madeMeanwhile) {
            // The EPUB folder as an Output makes it anew.
            for (auto file = earlier.cbegin(); file != earlier.cend(); ++file) {
                if (authors.contains(file.key()))
                    continue;
                QVERIFY(QDir().mkpath(QFileInfo(epub + "/" + file.key()).absolutePath()));
                writeBytes(epub + "/" + file.key(), file.value());
            }
        }

        for (int start = 1; start <= 2; ++start) {
            Prompts::clear();
            auto w = bookfixture::open();
            const QString told = Prompts::shownMessages().join("\n");
            if (!madeMeanwhile) {
                // The earlier folder is back byte for byte, the new one is
                // gone (it held nothing the earlier one lacks).
                if (start == 1) {
                    QCOMPARE(treeOf(epub), earlier);
                    QVERIFY2(told.contains("\"" + epub + "\" was missing") && told.contains("put it back whole"),
                             qPrintable(told));
                } else {
                    QVERIFY2(told.isEmpty(), qPrintable(told));
                }
                for (const QString &file : authors)
                    QCOMPARE(bytesOf(epub + "/" + file), earlier[file]);
                QCOMPARE(QFileInfo(epub + "/cover-link.jpg").symLinkTarget(), epub + "/mycover.jpg");
                QCOMPARE(hiddenEpubs(), QStringList());
            } else {
                // Both kept with the author's files, and named.
                QCOMPARE(hiddenEpubs(), hidden);
                for (const QString &name : hidden) {
                    for (const QString &file : authors)
                        QCOMPARE(bytesOf(desktop + "/" + name + "/" + file), earlier[file]);
                    QVERIFY2(told.contains("vaxo keeps the hidden folder \"" + desktop + "/" + name + "\""),
                             qPrintable(told));
                }
                QVERIFY2(told.contains("cover-link.jpg, mine/, mycover.jpg"), qPrintable(told));
            }
            // An Output between the two starts.
            if (start == 1) {
                QVERIFY(bookfixture::converted(*w));
                w->outputbutton->onAction();
                QVERIFY(bookfixture::outputDone(*w));
                if (!madeMeanwhile) {
                    for (const QString &file : authors)
                        QCOMPARE(bytesOf(epub + "/" + file), earlier[file]);
                }
            }
        }
    }

    // SIGTERM while the window's thread is busy (it never comes back): the
    // signal's own thread keeps the text of the last pause in typing in a
    // recovery copy, and the run ends by the signal.
    void signalWhileTheWindowIsBusy()
    {
        const QString folder = bookfixture::prepare(kBook);
        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, "Typed before the pause."}, {kBusyRun, "1"}}, "edited\n"));
        QVERIFY(saysNext(run, "busy\n", "the busy window"));
        endBySignal(run, SIGTERM);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(bytesOf(folder + "/howto-40.qxm"), kBook.toUtf8());
        const QStringList recovered = datedCopies(folder, "recovered");
        QCOMPARE(recovered.size(), 1);
        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/" + recovered[0])), kBook + "Typed before the pause.\n");
    }

    // A signal keeps the book of the last pause in typing, in either mode
    // (in one-chapter mode the whole book, the chapter's edits joined in):
    // with the window's thread held busy, in a recovery copy that stands as
    // the signal comes, also when a SIGKILL follows 0.6 s later (a logout's
    // next step); a window that answers puts its newer text in place of
    // that copy. The book is the corpus's novel.
    void signalKeepsTheLastPause_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("killed");
        QTest::newRow("whole book, busy") << "all" << true << false;
        QTest::newRow("whole book, busy, SIGKILL at 0.6 s") << "all" << true << true;
        QTest::newRow("whole book, answering") << "all" << false << false;
        QTest::newRow("one chapter, busy") << "one" << true << false;
        QTest::newRow("one chapter, busy, SIGKILL at 0.6 s") << "one" << true << true;
        QTest::newRow("one chapter, answering") << "one" << false << false;
    }
    void signalKeepsTheLastPause()
    {
        QFETCH(QString, mode);
        QFETCH(bool, busy);
        QFETCH(bool, killed);
        const QString novel = corpusbook::readBook(corpusbook::defaultNovelPath());
        if (novel.isEmpty())
            QSKIP(qPrintable("the corpus's novel is not at " + corpusbook::defaultNovelPath() + " (set VAXO_CORPUS_DIR)"));
        // The book as a save writes it.
        const QString book = " " + novel.trimmed() + "\n";
        const QString folder = bookfixture::prepare(book);

        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, "-"}, {kPauseRun, mode + (busy ? " busy" : "")}}, "edited\n"));
        if (busy)
            QVERIFY(saysNext(run, "busy\n", "the busy window"));
        if (killed) {
            QVERIFY(testenv::signalChild(run.processId(), SIGTERM));
            QThread::msleep(600);
            QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
            QVERIFY(run.waitForFinished(testenv::kProgramBound));
            QCOMPARE(run.exitStatus(), QProcess::CrashExit);
            QCOMPARE(run.exitCode(), SIGKILL);
        } else {
            endBySignal(run, SIGTERM);
            if (QTest::currentTestFailed())
                return;
        }

        QCOMPARE(QString::fromUtf8(bytesOf(folder + "/howto-40.qxm")), book);
        QVERIFY(datedCopies(folder).isEmpty());
        const QStringList recovered = datedCopies(folder, "recovered");
        QCOMPARE(recovered.size(), 1);
        const QString copy = QString::fromUtf8(bytesOf(folder + "/" + recovered[0]));
        // The text of the last pause, or what the window held as the signal
        // came.
        const QString typed = busy ? kPaused : kPaused + kAfterPause;
        if (mode == "all") {
            QCOMPARE(copy, book + typed + "\n");
        } else {
            // The whole book with the words at the end of the chapter shown.
            const qsizetype at = copy.indexOf(typed);
            QVERIFY2(at > 0, qPrintable(copy.left(200)));
            QVERIFY2(copy.mid(at + typed.size()).startsWith("\n\n\n\n\n\nChapter "),
                     qPrintable(copy.mid(at, 200)));
            QCOMPARE(copy.left(at) + copy.mid(at + typed.size()), book);
        }
        QCOMPARE(copy.contains(kAfterPause), !busy);

        // The next start tells where.
        Prompts::clear();
        auto w = bookfixture::open();
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(folder + "/" + recovered[0]), qPrintable(shown[0]));
    }

    // An end signal keeps the newest text it can have whatever is under
    // way, however slow the disk: typing, a pause, a save whose syncs take
    // 5 s, Output, the cut into one chapter, the close question; SIGTERM,
    // then SIGKILL 0.6 s later (a logout's next step). The next start
    // offers (or the book holds) the text the window last handed over when
    // its thread is held busy, and all it had when it answers. The time
    // from SIGTERM to that text in place is printed.
    void endSignalKeepsTheNewestText_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("busy");
        for (const char *state : {"typing", "pause", "save", "output", "cut", "question"}) {
            for (const bool busy : {true, false})
                QTest::newRow(qPrintable(QString("%1, %2").arg(state, busy ? "busy" : "answering"))) << state << busy;
        }
    }
    void endSignalKeepsTheNewestText()
    {
        QFETCH(QString, state);
        QFETCH(bool, busy);
        QString book = kBook;
        for (int chapter = 3; chapter < 400; ++chapter)
            book += QString("\n\n\n\n\nChapter %1\n\nIt went on, page after page, for a long while yet.\n").arg(chapter);
        // VAXO_END_STATE_COPIES=N: the corpus's novel N times over instead
        // (30 make about 20 MB), for the figures on a big book.
        if (const int copies = qEnvironmentVariableIntValue("VAXO_END_STATE_COPIES"); copies > 0) {
            const QString novel = corpusbook::readBook(corpusbook::defaultNovelPath(), copies);
            if (novel.isEmpty())
                QSKIP("the corpus's novel is not there");
            book = " " + novel.trimmed() + "\n";
        }
        const QString folder = bookfixture::prepare(book);
        QProcess run;
        QVERIFY(startOtherRun(run,
                              {{kEditedRun, "-"}, {kPauseRun, QString("all") + (busy ? " busy" : "")},
                               {kEndStateRun, state == "typing" ? QString() : state}},
                              "edited\n"));
        if (state == "question")
            QVERIFY(saysNext(run, "question\n", "the close question"));
        else if (busy)
            QVERIFY(saysNext(run, "busy\n", "the busy window"));
        // What the window has: everything typed; what it handed over last:
        // the pause's text (a save hands its own text over).
        QString typed = kPaused;
        if (state != "pause")
            typed += kAfterPause;
        if (state == "save")
            typed += kAfterSave;
        QString expected = busy ? kPaused : typed;
        if (busy && state == "save")
            expected = kPaused + kAfterPause;
        // The text the cut into one chapter was given is handed over.
        if (busy && state == "cut")
            expected = typed;
        const QString text = book + expected + "\n";
        // Whether a file beside the book (a copy the start will name, a
        // temporary one it will keep) or the book holds the text.
        const auto holding = [&] {
            QStringList found;
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                if (name.endsWith(".qxm") && bytesOf(folder + "/" + name) == text.toUtf8())
                    found << name;
            }
            return found;
        };
        QElapsedTimer since;
        since.start();
        QVERIFY(testenv::signalChild(run.processId(), SIGTERM));
        // The SIGKILL comes at 0.6 s whatever happens; until then, when the
        // text stands in place (for the figure printed).
        qint64 inPlaceBy = -1;
        while (since.elapsed() < 600) {
            if (inPlaceBy < 0 && !holding().isEmpty())
                inPlaceBy = since.elapsed();
            QThread::msleep(5);
        }
        QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
        run.waitForFinished(testenv::kProgramBound);
        qInfo().noquote() << QTest::currentDataTag() << ": the text in place"
                          << (inPlaceBy < 0 ? QString("not by the SIGKILL") : QString("%1 ms after the SIGTERM").arg(inPlaceBy));

        // The next start: the text in the book or in a file it names.
        Prompts::clear();
        auto w = bookfixture::open();
        const QString told = Prompts::shownMessages().join("\n");
        QStringList offered;
        if (bytesOf(folder + "/howto-40.qxm") == text.toUtf8())
            offered << "howto-40.qxm";
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            if (told.contains("\"" + folder + "/" + name + "\"") && bytesOf(folder + "/" + name) == text.toUtf8())
                offered << name;
        }
        if (offered.isEmpty()) {
            for (const QString &name : QDir(folder).entryList({"howto-40--*.qxm"}, QDir::Files)) {
                const QString there = QString::fromUtf8(bytesOf(folder + "/" + name));
                qsizetype at = 0;
                while (at < there.size() && at < text.size() && there[at] == text[at])
                    ++at;
                qWarning().noquote() << name << "parts from the text at" << at << ":" << there.mid(at - 20, 80)
                                     << "|" << text.mid(at - 20, 80);
            }
        }
        QVERIFY2(!offered.isEmpty(), qPrintable("not offered: " + expected + "\n" + told + "\n"
                                                + QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ")));
        QVERIFY2(temporaries(folder).isEmpty(), qPrintable(temporaries(folder).join(", ")));
        // The file named first, as the newest text, holds it.
        if (!offered.contains("howto-40.qxm")) {
            const QRegularExpressionMatch newest = QRegularExpression("The newest text is in \"([^\"]+)\"").match(told);
            QVERIFY2(newest.hasMatch() && bytesOf(newest.captured(1)) == text.toUtf8(), qPrintable(told));
        }
    }

    // A key typed at once after a save: the pause after it has its copy,
    // whatever the save's conversion does meanwhile, and the next start
    // after a SIGKILL offers it. On the corpus's novel
    // (VAXO_END_STATE_COPIES=N: N times over; 30 make about 20 MB).
    void keyRightAfterASaveIsKept()
    {
        const int copies = std::max(1, qEnvironmentVariableIntValue("VAXO_END_STATE_COPIES"));
        const QString novel = corpusbook::readBook(corpusbook::defaultNovelPath(), copies);
        if (novel.isEmpty())
            QSKIP("the corpus's novel is not there");
        const QString book = " " + novel.trimmed() + "\n";
        const QString folder = bookfixture::prepare(book);
        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, "-"}, {kPauseRun, "all"}, {kEndStateRun, "saved, then a key"}},
                              "edited\n"));
        const QByteArray saved = (book + kPaused + kAfterPause + "\n").toUtf8();
        const QByteArray text = (book + kPaused + kAfterPause + kAfterSave + "\n").toUtf8();
        QString copy;
        QVERIFY(testenv::waitFor(
            [&] {
                for (const QString &name : datedCopies(folder, "recovered")) {
                    if (bytesOf(folder + "/" + name) == text)
                        copy = name;
                }
                return !copy.isEmpty() && bytesOf(folder + "/howto-40.qxm") == saved;
            },
            testenv::kProgramBound, "the save and the copy of the key after it"));
        QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
        QVERIFY(run.waitForFinished(testenv::kProgramBound));
        Prompts::clear();
        auto w = bookfixture::open();
        const QString told = Prompts::shownMessages().join("\n");
        QVERIFY2(told.contains("The newest text is in \"" + folder + "/" + copy + "\""), qPrintable(told));
        QVERIFY2(temporaries(folder).isEmpty(), qPrintable(temporaries(folder).join(", ")));
    }

    // A run killed outright (SIGKILL, as a crash or a power cut ends it:
    // nothing runs at its end) after a pause in typing: the text of that
    // pause stands in a recovery copy, and the next start offers it; the
    // words typed after the pause are what is lost.
    void killAfterAPauseOffersTheEdit_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("whole book") << "all";
        QTest::newRow("one chapter") << "one";
    }
    void killAfterAPauseOffersTheEdit()
    {
        QFETCH(QString, mode);
        const QString folder = bookfixture::prepare(kBook);
        QProcess run;
        QVERIFY(startOtherRun(run, {{kEditedRun, "-"}, {kPauseRun, mode}}, "edited\n"));
        // The copy of the pause stands whole.
        QString copy;
        QVERIFY(testenv::waitFor(
            [&] {
                const QStringList recovered = datedCopies(folder, "recovered");
                if (recovered.size() != 1)
                    return false;
                copy = QString::fromUtf8(bytesOf(folder + "/" + recovered[0]));
                return copy.endsWith("\n") && copy.contains(kPaused);
            },
            testenv::kStateBound, "the copy of the pause"));
        QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
        QVERIFY(run.waitForFinished(testenv::kProgramBound));
        QCOMPARE(run.exitCode(), SIGKILL);
        QCOMPARE(bytesOf(folder + "/howto-40.qxm"), kBook.toUtf8());
        const QStringList recovered = datedCopies(folder, "recovered");
        QCOMPARE(recovered.size(), 1);
        // The book with the words of the pause (at the end of the chapter
        // shown), none of those typed after it.
        if (mode == "all")
            QCOMPARE(copy, kBook + kPaused + "\n");
        else
            QCOMPARE(QString(copy).remove(kPaused), kBook);
        QVERIFY(!copy.contains(kAfterPause));

        Prompts::clear();
        auto w = bookfixture::open();
        QCOMPARE(w->TextArea1->text(), kBook);
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(folder + "/" + recovered[0]), qPrintable(shown[0]));
        QVERIFY2(temporaries(folder).isEmpty(), qPrintable(temporaries(folder).join(", ")));
    }

    // The copy of a pause goes once the author saves, answers "do not
    // save" or closes with the edit taken back: a run that ends as the
    // author chose leaves none.
    void pauseCopyGoesWithASaveOrDoNotSave_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("save, then quit") << "save";
        QTest::newRow("do not save") << "do not save";
        QTest::newRow("the edit taken back, then closed") << "taken back";
    }
    void pauseCopyGoesWithASaveOrDoNotSave()
    {
        QFETCH(QString, end);
        const QString folder = bookfixture::prepare(kBook);
        {
            auto w = bookfixture::open();
            bookfixture::typeAtEnd(*w, kPaused);
            w->timerconvert_Action(w->timerconvert);
            QVERIFY(testenv::waitFor([&] { return !w->bookFile().copies().pauseCopy().isEmpty(); }, testenv::kStateBound,
                                     "the copy of the pause"));
            QCOMPARE(datedCopies(folder, "recovered").size(), 1);
            if (end == "save") {
                QVERIFY(bookfixture::save(*w));
                w->bookFile().copies().waitForPauseCopies();
                QVERIFY(datedCopies(folder, "recovered").isEmpty());
            } else if (end == "taken back") {
                QTextCursor c(w->TextArea1->document());
                c.movePosition(QTextCursor::End);
                c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(kPaused.size()));
                c.removeSelectedText();
                QCOMPARE(w->TextArea1->text(), kBook);
                Prompts::clear();
                w->close();
                QVERIFY(Prompts::shown().isEmpty());
            } else {
                bookfixture::closeAsks(*w);
            }
        }
        QVERIFY(datedCopies(folder, "recovered").isEmpty());
        Prompts::clear();
        auto w = bookfixture::open();
        QVERIFY2(Prompts::shownMessages().isEmpty(), qPrintable(Prompts::shownMessages().join('|')));
    }

    // A run killed while a slow disk syncs what it writes of the author's
    // text (the recovery copy of a signal, a save's book file, a save's
    // dated copy): the next start offers that text in a file it names, the
    // book is as it was, and no hidden file holding it is left (nor
    // removed unseen).
    void killDuringASlowSyncKeepsTheText_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("recovery copy (SIGTERM, SIGKILL at 0.6 s)") << "recovered";
        QTest::newRow("save: the book file") << "book";
        QTest::newRow("save: the dated copy") << "dated";
    }
    void killDuringASlowSyncKeepsTheText()
    {
        QFETCH(QString, write);
        const QString folder = bookfixture::prepare(kBook);
        QProcess run;
        QString expected;
        if (write == "recovered") {
            // The window's thread held busy after a pause: the signal's
            // thread writes the copy; every sync in the folder takes 1.5 s.
            QVERIFY(startOtherRun(run, {{kEditedRun, "-"}, {kPauseRun, "all busy"}, {kSlowSyncRun, "1500 " + folder + "/"}},
                                  "edited\n"));
            QVERIFY(saysNext(run, "busy\n", "the busy window"));
            expected = kBook + kPaused + "\n";
            QVERIFY(testenv::signalChild(run.processId(), SIGTERM));
            QThread::msleep(600);
        } else {
            // The save's file is whole and its sync (5 s) under way.
            const QString typed = "Words of a save on a slow disk.";
            const QString where = write == "book" ? "*/.howto-40.qxm.vaxo-" : "*/.howto-40--";
            QVERIFY(startOtherRun(run, {{kEditedRun, typed}, {kSlowSyncRun, "5000 " + where + " save"}}, "edited\n"));
            expected = kBook + typed + "\n";
            const QString prefix = write == "book" ? ".howto-40.qxm.vaxo-" : ".howto-40--";
            QVERIFY(testenv::waitFor(
                [&] {
                    const QStringList written = temporaries(folder).filter(QRegularExpression("^" + QRegularExpression::escape(prefix)));
                    return !written.isEmpty() && bytesOf(folder + "/" + written[0]) == expected.toUtf8();
                },
                testenv::kStateBound, "the save's whole file"));
        }
        QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
        QVERIFY(run.waitForFinished(testenv::kProgramBound));
        QCOMPARE(run.exitCode(), SIGKILL);
        QCOMPARE(bytesOf(folder + "/howto-40.qxm"), kBook.toUtf8());

        // The next start: the text in a file it names.
        Prompts::clear();
        auto w = bookfixture::open();
        QCOMPARE(w->TextArea1->text(), kBook);
        const QString told = Prompts::shownMessages().join("\n");
        QStringList offered;
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            if (told.contains("\"" + folder + "/" + name + "\"") && bytesOf(folder + "/" + name) == expected.toUtf8())
                offered << name;
        }
        QVERIFY2(offered.size() == 1, qPrintable(told + "\n" + QDir(folder).entryList(QDir::Files).join(", ")));
        QVERIFY2(temporaries(folder).isEmpty(), qPrintable(temporaries(folder).join(", ")));
    }

    // The session manager's request to save (a logout under way) keeps the
    // edits not saved in a recovery copy and the run goes on; a second
    // request without new edits writes nothing more; a request after more
    // edits keeps the newer text in the place of the older (one copy), and
    // the next start names it.
    void commitRequestKeepsUnsavedEdits()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString book = folder + "/howto-40.qxm";
        QStringList copies;
        {
            auto w = bookfixture::open();
            app()->commitData();
            QVERIFY(datedCopies(folder, "recovered").isEmpty());
            bookfixture::typeAtEnd(*w, "Before the logout.");
            app()->commitData();
            app()->commitData();
            QCOMPARE(datedCopies(folder, "recovered").size(), 1);
            bookfixture::typeAtEnd(*w, " And after it was cancelled.");
            app()->commitData();
            copies = datedCopies(folder, "recovered");
            QCOMPARE(copies.size(), 1);
            QCOMPARE(bytesOf(folder + "/" + copies[0]),
                     (kBook + "Before the logout. And after it was cancelled.\n").toUtf8());
            QCOMPARE(bytesOf(book), kBook.toUtf8());
            QCOMPARE(w->TextArea1->text(), kBook + "Before the logout. And after it was cancelled.");
        }
        Prompts::clear();
        auto w = bookfixture::open();
        const QStringList shown = Prompts::shownMessages();
        QCOMPARE(shown.size(), 1);
        for (const QString &name : copies)
            QVERIFY2(shown[0].contains(folder + "/" + name), qPrintable(shown[0]));
    }

    // The same in a run of its own that ends as the program does, without
    // its teardown: the book, its dated copy and the Desktop copy hold the
    // text saved, the author's other files are as they were, no temporary
    // write or page file of the run is left, and the next start has
    // nothing to say. Also when the Desktop's writes are slow: the end
    // waits for the copy (within its time).
    void saveThenQuitAtOnceEndsTheRun_data()
    {
        QTest::addColumn<bool>("slowDesktop");
        QTest::newRow("quick disk") << false;
        QTest::newRow("slow Desktop") << true;
    }
    void saveThenQuitAtOnceEndsTheRun()
    {
        QFETCH(bool, slowDesktop);
        const QString folder = bookfixture::prepare(kBook);
        const QString desktopCopy = qEnvironmentVariable("HOME") + "/Desktop/howto.html";
        writeBytes(desktopCopy, "the copy of before");
        writeBytes(folder + "/notes.txt", "the author's notes");
        const QMap<QString, QByteArray> before = treeOf(folder);
        const QString typed = "Saved right before the quit.";

        QProcess run;
        QList<std::pair<const char *, QString>> variables{{kEditedRun, typed}, {kQuitRun, "1"}};
        if (slowDesktop)
            variables.append(std::pair<const char *, QString>(kSlowDesktopRun, "1"));
        QVERIFY(startOtherRun(run, variables, "edited\n"));
        const qint64 pid = run.processId();
        QVERIFY(run.waitForFinished(testenv::kProgramBound));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);

        const QByteArray saved = (kBook + typed + "\n").toUtf8();
        QCOMPARE(bytesOf(folder + "/howto-40.qxm"), saved);
        const QStringList dated = datedCopies(folder);
        QCOMPARE(dated.size(), 1);
        QCOMPARE(bytesOf(folder + "/" + dated[0]), saved);
        QVERIFY2(bytesOf(desktopCopy).contains(typed.toUtf8()), bytesOf(desktopCopy).left(200).constData());
        QMap<QString, QByteArray> after = treeOf(folder);
        after.remove(dated[0]);
        after.insert("howto-40.qxm", before.value("howto-40.qxm"));
        // The note where the save noted its time names no copy.
        const QByteArray note = after.take(bookfile::recoveryNoteName());
        QVERIFY2(note.startsWith("./saved\t") && note.count('\n') == 1, note.constData());
        QCOMPARE(after.keys(), before.keys());
        QCOMPARE(after, before);
        QVERIFY(hiddenWrites(QFileInfo(folder).absolutePath()).isEmpty());
        const FolderItem tmp = Places::temporary();
        if (!tmp.isNone()) {
            const QStringList pages = QDir(tmp.nativePath()).entryList({QStringLiteral("page-%1-*").arg(pid)});
            QVERIFY2(pages.isEmpty(), qPrintable(pages.join(' ')));
        }

        Prompts::clear();
        auto w = bookfixture::open();
        QCOMPARE(w->TextArea1->text(), kBook + typed + "\n");
        QVERIFY2(Prompts::shownMessages().isEmpty(), qPrintable(Prompts::shownMessages().join('|')));
    }

    // Ctrl+S, then File > Quit at once (the program's own run, its quit
    // timer, its end): the save's Desktop copy holds the text saved.
    void saveThenQuitAtOnceMakesTheDesktopCopy()
    {
        const QString folder = bookfixture::prepare(kBook);
        const QString desktopCopy = qEnvironmentVariable("HOME") + "/Desktop/howto.html";
        writeBytes(desktopCopy, "the copy of before");
        Prompts::clear();
        QVERIFY(app()->Event_Open());
        Window1 *w = Window1::existing();
        QVERIFY(w);
        QVERIFY(bookfixture::converted(*w));
        bookfixture::typeAtEnd(*w, "Saved right before the quit.");
        w->findChild<QAction *>("stuffsnowball")->trigger();
        w->findChild<QAction *>("FileQuit")->trigger();
        QTimer::singleShot(testenv::kProgramBound, [] { QCoreApplication::exit(2); });
        QCOMPARE(app()->exec(), 0);
        app()->closeDown();
        QVERIFY(!Window1::existing());
        QVERIFY(bytesOf(folder + "/howto-40.qxm").endsWith("Saved right before the quit.\n"));
        QVERIFY2(bytesOf(desktopCopy).contains("Saved right before the quit."), bytesOf(desktopCopy).left(200).constData());
        QVERIFY(Prompts::shown().isEmpty());
    }

    // ----- What the next start names after runs killed outright

private slots:
    // What a start names is true and whole: after a save that landed while
    // the window's thread was held, nothing (the copy of the pause before
    // the save went on the save's own thread); after two runs killed in a
    // row, both runs' copies, the second run's first; after a save whose
    // syncs take 5 s, more typing, SIGTERM and SIGKILL 0.6 s later, the
    // text with everything typed first, and no text in two files; after
    // such a save landed (the copy of what was typed meanwhile is newer
    // than the book's text, whatever the book file's last write), that
    // copy as the newest text. A save's dated copy that a kill cut short is
    // named by the start after it and, once a later save has landed, by no
    // start. The first words say that vaxo was ended with edits not saved
    // only when a text is named that no earlier start named.
    void startNamesTheCopiesTruly_data()
    {
        QTest::addColumn<QString>("runs");
        QTest::newRow("a save lands while the window is held, then SIGKILL") << "saved while busy";
        QTest::newRow("two kills in a row") << "two kills";
        QTest::newRow("a slow save, more typing, SIGTERM, SIGKILL at 0.6 s") << "slow save";
        QTest::newRow("a slow save lands, more typing, SIGKILL") << "slow save landed";
        QTest::newRow("a save cut short, a start, a save, a start") << "dated copy";
        QTest::newRow("a kill, a start, a clean run, a start") << "clean run";
    }
    void startNamesTheCopiesTruly()
    {
        QFETCH(QString, runs);
        const QString folder = bookfixture::prepare(kBook);
        // The copy beside the book that holds exactly `text`.
        const auto copyHolding = [&](const QString &text) {
            for (const QString &name : datedCopies(folder, "recovered")) {
                if (bytesOf(folder + "/" + name) == text.toUtf8())
                    return name;
            }
            return QString();
        };
        const auto killed = [&](QProcess &run) {
            QVERIFY(testenv::signalChild(run.processId(), SIGKILL));
            QVERIFY(run.waitForFinished(testenv::kProgramBound));
            QCOMPARE(run.exitCode(), SIGKILL);
        };
        QStringList expected;  // the texts named, newest first (empty: none)
        if (runs == "saved while busy") {
            QProcess run;
            QVERIFY(startOtherRun(run, {{kEditedRun, "-"}, {kPauseRun, "all busy"}, {kEndStateRun, "saved"}},
                                  "edited\n"));
            QVERIFY(saysNext(run, "busy\n", "the busy window"));
            const QByteArray saved = (kBook + kPaused + kAfterPause + "\n").toUtf8();
            QVERIFY2(testenv::waitFor(
                         [&] {
                             return bytesOf(folder + "/howto-40.qxm") == saved
                                    && datedCopies(folder, "recovered").isEmpty();
                         },
                         testenv::kStateBound, "the save, and the pause's copy gone"),
                     qPrintable(datedCopies(folder, "recovered").join(", ")));
            killed(run);
        } else if (runs == "two kills") {
            for (const QString &typed : {QString("First run."), QString("Second run.")}) {
                QProcess run;
                QVERIFY(startOtherRun(run, {{kEditedRun, typed}, {kPauseRun, "all"}, {kEndStateRun, "pause"}},
                                      "edited\n"));
                const QString text = kBook + typed + kPaused + "\n";
                QVERIFY(testenv::waitFor([&] { return !copyHolding(text).isEmpty(); }, testenv::kStateBound,
                                         "the copy of the pause"));
                killed(run);
                if (QTest::currentTestFailed())
                    return;
                expected.prepend(text);
            }
        } else if (runs == "slow save") {
            QProcess run;
            QVERIFY(startOtherRun(run, {{kEditedRun, "-"}, {kPauseRun, "all"}, {kEndStateRun, "save"}}, "edited\n"));
            QVERIFY(testenv::signalChild(run.processId(), SIGTERM));
            QThread::msleep(600);
            killed(run);
            expected << kBook + kPaused + kAfterPause + kAfterSave + "\n";
        } else if (runs == "slow save landed") {
            // Typed, a pause, typed, a save whose syncs take 5 s, typed at
            // once: the save lands (told), and the pause after the last
            // keys has its copy (taken after the save's text; the book file
            // was written last after it).
            QProcess run;
            QVERIFY(startOtherRun(run, {{kEditedRun, "-"}, {kPauseRun, "all"}, {kEndStateRun, "save"}}, "edited\n"));
            QVERIFY(saysNext(run, "saved\n", "the slow save"));
            const QString text = kBook + kPaused + kAfterPause + kAfterSave + "\n";
            QVERIFY(testenv::waitFor([&] { return !copyHolding(text).isEmpty(); }, testenv::kProgramBound,
                                     "the copy of the pause after the save"));
            QCOMPARE(bytesOf(folder + "/howto-40.qxm"), (kBook + kPaused + kAfterPause + "\n").toUtf8());
            // (As a rule the book file is written last after that copy's
            // text was taken: a start that dated the book by its last write
            // could not tell which text is newer.)
            qInfo().noquote() << "the book file written last" << QFileInfo(folder + "/howto-40.qxm").lastModified().toString("hh:mm:ss.zzz")
                              << "; the copy:" << copyHolding(text);
            killed(run);
            expected << text;
        } else if (runs == "dated copy") {
            // A save killed while its book file syncs: the dated copy is
            // whole. The next start names it; a save there, and the start
            // after it does not (the file stays).
            const QString typed = "Words of a save on a slow disk.";
            QProcess run;
            QVERIFY(startOtherRun(run, {{kEditedRun, typed}, {kSlowSyncRun, "5000 */.howto-40.qxm.vaxo- save"}},
                                  "edited\n"));
            const QByteArray saved = (kBook + typed + "\n").toUtf8();
            QVERIFY(testenv::waitFor(
                [&] {
                    const QStringList written = temporaries(folder).filter(QRegularExpression("^\\.howto-40\\.qxm\\.vaxo-"));
                    return !written.isEmpty() && bytesOf(folder + "/" + written[0]) == saved;
                },
                testenv::kStateBound, "the save's whole book file"));
            killed(run);
            QCOMPARE(datedCopies(folder).size(), 1);
            const QString dated = folder + "/" + datedCopies(folder)[0];
            QCOMPARE(bytesOf(dated), saved);
            Prompts::clear();
            {
                auto w = bookfixture::open();
                const QString told = Prompts::shownMessages().join("\n");
                QVERIFY2(told.contains("The newest text is in \"" + dated + "\"")
                             && told.contains("the dated copy of a save that was cut short"),
                         qPrintable(told));
                QVERIFY(bookfixture::save(*w));
            }
            QVERIFY(QFileInfo::exists(dated));
        } else {
            // A kill after a pause, a start that names its copy, a run that
            // ends as the author chose (nothing typed).
            QProcess run;
            QVERIFY(startOtherRun(run, {{kEditedRun, "-"}, {kPauseRun, "all"}, {kEndStateRun, "pause"}}, "edited\n"));
            const QString text = kBook + kPaused + "\n";
            QVERIFY(testenv::waitFor([&] { return !copyHolding(text).isEmpty(); }, testenv::kStateBound,
                                     "the copy of the pause"));
            killed(run);
            Prompts::clear();
            {
                auto w = bookfixture::open();
                const QString told = Prompts::shownMessages().join("\n");
                QVERIFY2(told.startsWith("vaxo was ended") && told.contains(copyHolding(text)), qPrintable(told));
            }
            expected << text;
        }
        if (QTest::currentTestFailed())
            return;

        Prompts::clear();
        auto w = bookfixture::open();
        const QString told = Prompts::shownMessages().join("\n");
        // The files named, in the order named.
        QStringList named;
        for (auto m = QRegularExpression("\"([^\"]+\\.qxm)\"").globalMatch(told); m.hasNext();)
            named << m.next().captured(1);
        if (expected.isEmpty()) {
            QVERIFY2(named.isEmpty(), qPrintable(told));
        } else if (runs == "two kills") {
            QVERIFY2(named.size() == 2, qPrintable(told + "\n" + QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ")
                                                   + "\n" + QString::fromUtf8(bytesOf(folder + "/" + bookfile::recoveryNoteName()))));
            QCOMPARE(QString::fromUtf8(bytesOf(named[0])), expected[0]);
            QCOMPARE(QString::fromUtf8(bytesOf(named[1])), expected[1]);
            QVERIFY2(told.contains("The newest text is in \"" + named[0] + "\""), qPrintable(told));
        } else {
            QVERIFY2(!named.isEmpty() && bytesOf(named[0]) == expected[0].toUtf8(), qPrintable(told));
            QVERIFY2(told.contains("The newest text is in \"" + named[0] + "\""), qPrintable(told));
        }
        // One text, one file; and every file named stands.
        QSet<QByteArray> texts;
        for (const QString &path : named) {
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            QVERIFY2(!texts.contains(bytesOf(path)), qPrintable("named twice: " + path + "\n" + told));
            texts.insert(bytesOf(path));
        }
        QVERIFY2(temporaries(folder).isEmpty(), qPrintable(temporaries(folder).join(", ")));
        // A text no earlier start named: vaxo was ended with it.
        if (!expected.isEmpty())
            QVERIFY2(told.startsWith(runs == "clean run" ? "Earlier runs of vaxo kept texts" : "vaxo was ended"),
                     qPrintable(told));
        QCOMPARE(bytesOf(folder + "/howto-40.qxm"),
                 runs.startsWith("saved") || runs == "slow save landed" ? (kBook + kPaused + kAfterPause + "\n").toUtf8()
                                                                       : kBook.toUtf8());
    }
};

namespace {
// Once the event loop runs: says "busy" and holds the window's thread for
// good.
void holdTheWindowBusy()
{
    QTimer::singleShot(0, [] {
        std::fputs("busy\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::sleep(1);
    });
}

// The other run: a vaxo on the working folder of the test's home, with the
// text of kEditedRun typed at the end of the book ("-": nothing typed);
// says "edited" and runs until a signal ends it.
int editedRun(int argc, char **argv, const QString &typed)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Started as from a desktop: whatever this test was started with (a
    // background job ignores SIGINT), the three signals have their usual
    // action.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
    vaxo::prepareEnvironment();
    Prompts::setScripted(true);
    App app(argc, argv);
    // A window left free answers the signal: on a busy machine it may take
    // longer than the program's grace second to get there (a run whose
    // window is held busy keeps that second).
    if (qEnvironmentVariableIsEmpty(kBusyRun) && !qEnvironmentVariable(kPauseRun).endsWith(u"busy")) {
        endsignals::Keepers keepers = App::endKeepers();
        keepers.grace = std::chrono::milliseconds(testenv::kProgramBound);
        endsignals::watch(keepers);
    }
    if (!app.Event_Open())
        return 3;
    if (typed != u"-")
        bookfixture::typeAtEnd(*Window1::existing(), typed);
    if (!qEnvironmentVariableIsEmpty(kSavingRun)) {
        // A save that writes slowly, under way when this run is killed.
        failshim::shim().arm("slow", 100, QFile::encodeName(Window1::existing()->gvaf.nativePath() + "/").constData());
        BookFile::setBeforePlaceHook([](const QString &) {
            for (;;)
                ::pause();
        });
        Window1::existing()->dosave();
    }
    if (!qEnvironmentVariableIsEmpty(kSlowDesktopRun)) {
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop/";
        failshim::shim().arm("slow", 100, QFile::encodeName(desktop).constData());
    }
    if (!qEnvironmentVariableIsEmpty(kQuitRun)) {
        Window1 *w = Window1::existing();
        w->findChild<QAction *>("stuffsnowball")->trigger();
        w->findChild<QAction *>("FileQuit")->trigger();
    }
    if (!qEnvironmentVariableIsEmpty(kNoExchangeRun)) {
        const QString desktop = qEnvironmentVariable("HOME") + "/Desktop/";
        failshim::shim().arm("exchange", EINVAL, QFile::encodeName(desktop).constData());
        wholefolder::setAsideHook([](const QString &aside) {
            if (QFileInfo(aside).fileName().startsWith("..howto-epub.vaxo-"))
                for (;;)
                    ::pause();
        });
    }
    if (!qEnvironmentVariableIsEmpty(kBusyRun)) {
        // A pause in typing (the tick hands the text over), then more
        // words, then a window's thread that never comes back.
        Window1 *w = Window1::existing();
        w->timerconvert_Action(w->timerconvert);
        bookfixture::typeAtEnd(*w, " Typed after it.");
        holdTheWindowBusy();
    }
    if (const QStringList slow = qEnvironmentVariable(kSlowSyncRun).split(u' ', Qt::SkipEmptyParts); slow.size() >= 2) {
        failshim::shim().arm("slowsync", slow[0].toInt(), QFile::encodeName(slow[1]).constData());
        if (slow.contains(u"save"))
            Window1::existing()->dosave();
    }
    if (const QString pause = qEnvironmentVariable(kPauseRun); !pause.isEmpty()) {
        Window1 *w = Window1::existing();
        if (pause.startsWith(u"one")) {
            w->donoodle();
            w->dooneorall(QStringLiteral("one"));
            if (!bookfixture::switched(*w))
                return 6;
            // Typed once the switch's own tick has gone quiet: what hands
            // the chapter's words over is the pause after them.
            if (!testenv::waitFor([w] { return w->timerconvert->mode() == 0; }, testenv::kProgramBound,
                                  "the switch's tick"))
                return 4;
        }
        bool handedOver = false;
        const QMetaObject::Connection pausing =
            QObject::connect(&w->bookFile().copies(), &RecoveryCopies::handedOver, [&handedOver] { handedOver = true; });
        bookfixture::typeAtEnd(*w, kPaused);
        const bool paused = testenv::waitFor([&] { return handedOver; }, testenv::kStateBound, "the pause");
        QObject::disconnect(pausing);
        if (!paused)
            return 5;
        const QString state = qEnvironmentVariable(kEndStateRun);
        const bool busy = pause.endsWith(u"busy");
        if (state != u"pause")
            bookfixture::typeAtEnd(*w, kAfterPause);
        if (state == u"save") {
            failshim::shim().arm("slowsync", 5000, QFile::encodeName(w->gvaf.nativePath() + "/").constData());
            // Says "saved" once the save is told.
            QObject::connect(&w->bookFile(), &BookFile::saveTold, [](const BookFile::Saved &) {
                std::fputs("saved\n", stdout);
                std::fflush(stdout);
            });
            w->dosave();
            bookfixture::typeAtEnd(*w, kAfterSave);
        } else if (state == u"saved") {
            // A save alone, once the pause's copy stands and its worker is
            // done (the window's thread is held at once after the save).
            RecoveryCopies &copies = w->bookFile().copies();
            if (!testenv::waitFor([&] { return !copies.pauseCopy().isEmpty() && !copies.pauseCopyPending(); },
                                  testenv::kStateBound, "the pause's copy"))
                return 8;
            w->dosave();
        } else if (state == u"saved, then a key") {
            // A save, and a key at once: the text typed after it waits for
            // the next pause.
            w->dosave();
            bookfixture::typeAtEnd(*w, kAfterSave);
        } else if (state == u"output") {
            static std::atomic<bool> begun{false};
            outputrun::setAround([](const std::function<void()> &run) {
                begun = true;
                run();
            });
            w->outputbutton->onAction();
            if (!testenv::waitFor([] { return begun.load(); }, testenv::kProgramBound, "the output run"))
                return 7;
        } else if (state == u"cut") {
            w->chaptermenu->setMenuValue(2);
            w->dooneorall(QStringLiteral("one"));
        } else if (state == u"question") {
            // The question stays open: its own loop runs (the window
            // answers), or the window's thread is held there.
            Prompts::setOnShow([busy](const QString &) {
                std::fputs("question\n", stdout);
                std::fflush(stdout);
                if (busy) {
                    for (;;)
                        ::sleep(1);
                }
                QEventLoop open;
                open.exec();
            });
            QTimer::singleShot(0, w, [w] { w->close(); });
        }
        if (busy && state != u"question")
            holdTheWindowBusy();
    }
    if (!qEnvironmentVariableIsEmpty(kOutputRun)) {
        // Says "output" as the run begins on its worker.
        outputrun::setAround([](const std::function<void()> &run) {
            std::fputs("output\n", stdout);
            std::fflush(stdout);
            run();
        });
        Window1::existing()->outputbutton->onAction();
    }
    std::fputs("edited\n", stdout);
    std::fflush(stdout);
    return app.end(app.exec());
}
}  // namespace

int main(int argc, char **argv)
{
    const QByteArray typed = qgetenv(kEditedRun);
    if (!typed.isEmpty())
        return editedRun(argc, argv, QString::fromUtf8(typed));
    failshim::preload(argv, VAXO_FAILSHIM);
    TestHome home;
    TstDurable tc;
    return vaxoAppTestMain(argc, argv, &tc);
}

#include "tst_durable.moc"
