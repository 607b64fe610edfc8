// The output run beside the window: the author types and saves while it
// runs and the products stay those of the text at the command; a second
// Output meanwhile is refused in words; the run's steps show in the
// title; what the run must tell comes once every product is written.

#include "bookfixture.h"
#include "export/outputrun.h"
#include "pdf/typesetter.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <atomic>

namespace {
QString desktop() { return qEnvironmentVariable("HOME") + "/Desktop"; }

// The run's one file of a kind in the PDF folder (empty: none or several).
QString runFile(const QString &suffix)
{
    const QStringList found = QDir(desktop() + "/howto-pdf").entryList({"vaxo--*." + suffix}, QDir::Files);
    return found.size() == 1 ? desktop() + "/howto-pdf/" + found[0] : QString();
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    if (!p.waitForFinished(testenv::kProgramBound))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The products the run writes (the PDF is found by its dated name).
const QStringList kEbookFiles = {"howto-epub/howto.html", "howto-epub/howto.opf", "howto5.html",
                                 "howto-html5/howto.html", "howto-mobi/howto-mobi.html", "howto-mobi/howto-mobi.opf"};
}  // namespace

class TstOutputWorker : public QObject {
    Q_OBJECT

    std::unique_ptr<Window1> w;

private slots:
    void cleanup()
    {
        outputrun::setAround({});
        typeset::setStageHook({});
        Prompts::setOnShow({});
        w.reset();
    }

    // Output, then the author types, saves and asks for Output again while
    // the run is under way (held at its start until then): the second
    // Output is refused in words and starts nothing; the products hold the
    // text of the command, the editor and the book file the later text;
    // the run's steps came to the title in their order, and the finish
    // sound came last.
    void typingAndSavingWhileItRuns()
    {
        bookfixture::prepare(bookfixture::kSavedBook);
        w = bookfixture::open();
        QVERIFY(bookfixture::converted(*w));
        QSemaphore started, go;
        int runs = 0;
        outputrun::setAround([&](const std::function<void()> &run) {
            ++runs;
            started.release();
            go.acquire();
            run();
        });
        QStringList titles;
        connect(w.get(), &QWidget::windowTitleChanged, this, [&](const QString &t) { titles << t; });
        Notifier::instance().clearLog();
        const int plays = w->MoviePlayer1->playCount();
        const QString atCommand = w->TextArea1->text();
        const QString titleBefore = w->windowTitle();

        w->outputbutton->onAction();
        QVERIFY(testenv::waitFor([&] { return started.tryAcquire(); }, testenv::kProgramBound, "the run to start"));
        QVERIFY(w->outputRunning());
        const QString typed = "Typed while the run went.";
        bookfixture::typeAtEnd(*w, typed);
        QVERIFY(bookfixture::save(*w));
        w->outputbutton->onAction();
        QVERIFY2(w->windowTitle().contains("this one was not started"), qPrintable(w->windowTitle()));
        // The refusal holds the title a while; the run's steps come after.
        QTimer *hold = w->findChild<QTimer *>("titlenoticehold");
        QVERIFY(hold);
        QVERIFY(testenv::waitFor([&] { return !hold->isActive(); }, testenv::kStateBound, "the refusal's hold"));
        go.release();
        QVERIFY(bookfixture::outputDone(*w));
        QCOMPARE(runs, 1);

        // The editor and the book hold the later text.
        QCOMPARE(w->TextArea1->text(), atCommand + typed);
        QVERIFY(bookfixture::bytesOf(desktop() + "/vaxo-folder/howto-40.qxm").contains(typed.toUtf8()));
        // Every product holds the text of the command.
        QCOMPARE(QString::fromUtf8(bookfixture::bytesOf(runFile("txt"))), atCommand);
        const QString pdf = pdfText(runFile("pdf"));
        // (a paragraph's first letter is a drop capital, a word of its own)
        QVERIFY2(pdf.contains("t ended.") && !pdf.contains("Typed"), qPrintable(pdf));
        for (const QString &file : kEbookFiles) {
            const QByteArray bytes = bookfixture::bytesOf(desktop() + u'/' + file);
            QVERIFY2(!bytes.isEmpty() && !bytes.contains("Typed"), qPrintable(file));
        }
        for (const char *file : {"howto-epub/howto.html", "howto5.html", "howto-mobi/howto-mobi.html"})
            QVERIFY2(bookfixture::bytesOf(desktop() + u'/' + QString::fromLatin1(file)).contains("ended."), file);

        // The words: the beep of the command first, then the save's word,
        // then the refusal.
        QCOMPARE(Notifier::instance().entries().front().kind, Notifier::Entry::Beep);
        const QStringList spoken = Notifier::instance().spoken();
        QVERIFY2(spoken.indexOf("saved") >= 0 && spoken.indexOf("saved") < spoken.indexOf("output still running"),
                 qPrintable(spoken.join('|')));
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 1);
        QVERIFY(Prompts::shownMessages().isEmpty());
        // The steps, in their order.
        const auto at = [&](const QString &step) { return titles.indexOf(step); };
        const qsizetype page = titles.indexOf(QRegularExpression("^Output: typesetting the PDF, page \\d+$"));
        QVERIFY2(at("Output: typesetting the PDF") >= 0 && at("Output: typesetting the PDF") < page
                     && page < at("Output: writing the EPUB book")
                     && at("Output: writing the EPUB book") < at("Output: writing the HTML5 page")
                     && at("Output: writing the HTML5 page") < at("Output: writing the HTML5 folder")
                     && at("Output: writing the HTML5 folder") < at("Output: writing the mobi set"),
                 qPrintable(titles.join('|')));
        // The title the author had comes back at the end.
        QCOMPARE(w->windowTitle(), titleBefore);
    }

    // A second Output's refusal stays in the title for its hold (3 s at
    // least): the steps the run tells meanwhile do not replace it, and show
    // when the hold lapses (the run still under way: its latest step; the
    // run ended meanwhile: the title before it). The hold is stretched
    // while the run goes, so a slow machine cannot lapse it early, and
    // made to lapse when the test has seen what it needs.
    void refusalStaysReadable_data()
    {
        QTest::addColumn<bool>("endsWithinHold");
        QTest::newRow("the run goes on after the hold") << false;
        QTest::newRow("the run ends within the hold") << true;
    }
    void refusalStaysReadable()
    {
        QFETCH(bool, endsWithinHold);
        bookfixture::prepare(bookfixture::kSavedBook);
        w = bookfixture::open();
        QVERIFY(bookfixture::converted(*w));
        QSemaphore started, go, ran, end;
        outputrun::setAround([&](const std::function<void()> &run) {
            started.release();
            go.acquire();
            run();
            ran.release();
            end.acquire();
        });
        const QString titleBefore = w->windowTitle();
        const QString refused = "Output is still making the products of the last command: this one was not started.";
        const QString lastStep = "Output: writing the mobi set";

        w->outputbutton->onAction();
        QVERIFY(testenv::waitFor([&] { return started.tryAcquire(); }, testenv::kProgramBound, "the run to start"));
        Notifier::instance().clearLog();
        w->outputbutton->onAction();
        QCOMPARE(Notifier::instance().spoken(), QStringList{"output still running"});
        QCOMPARE(w->windowTitle(), refused);
        QTimer *hold = w->findChild<QTimer *>("titlenoticehold");
        QVERIFY(hold && hold->isActive());
        QVERIFY(hold->interval() >= 3000);
        QCOMPARE(hold->timerType(), Qt::PreciseTimer);  // (a coarse timer may lapse 5 % early)
        hold->setInterval(testenv::kLargePageBound);

        QStringList titles;
        connect(w.get(), &QWidget::windowTitleChanged, this, [&](const QString &t) { titles << t; });
        if (endsWithinHold)
            end.release();
        go.release();
        QVERIFY(testenv::waitFor([&] { return ran.tryAcquire(); }, testenv::kProgramBound, "the run's steps"));
        if (endsWithinHold)
            QVERIFY(bookfixture::outputDone(*w));
        // Every step told has reached the window, beneath the refusal.
        const QString beneath = endsWithinHold ? titleBefore : lastStep;
        QVERIFY(testenv::waitFor([&] { return w->runTitle() == beneath; }, testenv::kStateBound,
                                 "the run's last step"));
        QVERIFY2(titles.isEmpty(), qPrintable(titles.join('|')));
        QCOMPARE(w->windowTitle(), refused);
        QVERIFY(hold->isActive());

        hold->setInterval(0);
        QVERIFY(testenv::waitFor([&] { return !hold->isActive(); }, testenv::kStateBound, "the hold to lapse"));
        QCOMPARE(w->windowTitle(), beneath);
        if (!endsWithinHold) {
            end.release();
            QVERIFY(bookfixture::outputDone(*w));
        }
        // The run's end gives back the title the author had.
        QCOMPARE(w->windowTitle(), titleBefore);
    }

    // Closing with an unsaved edit while Output runs (held on its worker):
    // the question comes at once, with the run still going. Cancel keeps
    // the window and the run, which ends as usual: its products written,
    // the finish sound played and the title put back. Save or "do not
    // save" let the window go at once: the run is stopped then, not waited
    // for, and once it goes on it puts nothing in place, its text copy
    // included, wherever it was: held at its start, while the PDF is
    // finished (its contents, furniture and file), or with the PDF whole
    // under its hidden name.
    void closeDuringOutput_data()
    {
        QTest::addColumn<int>("answer");  // 0 save, 1 do not save, 2 cancel
        QTest::addColumn<QString>("stage");  // where the run is held: "" its start, or the typesetter's stage
        QTest::addColumn<bool>("goes");
        QTest::newRow("save") << 0 << "" << true;
        QTest::newRow("do not save") << 1 << "" << true;
        QTest::newRow("cancel") << 2 << "" << false;
        QTest::newRow("do not save, while the PDF is finished") << 1 << "finish" << true;
        QTest::newRow("do not save, the PDF whole and not in place yet") << 1 << "place" << true;
        QTest::newRow("cancel, while the PDF is finished") << 2 << "finish" << false;
    }
    void closeDuringOutput()
    {
        QFETCH(int, answer);
        QFETCH(QString, stage);
        QFETCH(bool, goes);
        bookfixture::prepare(bookfixture::kSavedBook);
        w = bookfixture::open();
        QVERIFY(bookfixture::converted(*w));
        QSemaphore started, go;
        std::atomic<bool> ended{false};
        const auto holdHere = [&] {
            started.release();
            go.acquire();
        };
        outputrun::setAround([&](const std::function<void()> &run) {
            if (stage.isEmpty())
                holdHere();
            run();
            ended = true;
        });
        typeset::setStageHook([&](const QString &at) {
            if (at == stage)
                holdHere();
        });
        const QString titleBefore = w->windowTitle();
        const int plays = w->MoviePlayer1->playCount();
        w->outputbutton->onAction();
        QVERIFY(testenv::waitFor([&] { return started.tryAcquire(); }, testenv::kProgramBound, "the run to start"));
        bookfixture::typeAtEnd(*w, "Words not saved yet.");
        // Should the close wait for the run, the run is let go after a
        // while, and the test fails instead of hanging.
        bool letGoByTheBound = false;
        QTimer::singleShot(testenv::kStateBound, this, [&] {
            letGoByTheBound = true;
            go.release();
        });
        bool runningAtQuestion = false;
        Prompts::setOnShow([&](const QString &) { runningAtQuestion = w->outputRunning(); });
        Prompts::clear();
        Prompts::scriptAnswer(answer);
        w->show();
        w->close();
        QVERIFY(!letGoByTheBound);
        QCOMPARE(Prompts::shown().size(), 1);
        QVERIFY(runningAtQuestion);
        QCOMPARE(w->isVisible(), !goes);
        QCOMPARE(w->outputRunning(), !goes);
        go.release();
        QVERIFY(testenv::waitFor([&] { return ended.load(); }, testenv::kProgramBound, "the run"));
        const QStringList products = {"howto-epub", "howto5.html", "howto-html5", "howto-mobi"};
        if (goes) {
            // Nothing at all, hidden or not.
            QVERIFY2(QDir(desktop() + "/howto-pdf").entryList(QDir::Files | QDir::Hidden).isEmpty(),
                     qPrintable(QDir(desktop() + "/howto-pdf").entryList(QDir::Files | QDir::Hidden).join('|')));
            for (const QString &product : products)
                QVERIFY2(!QFileInfo::exists(desktop() + u'/' + product), qPrintable(product));
            return;
        }
        QVERIFY(bookfixture::outputDone(*w));
        QVERIFY(!runFile("pdf").isEmpty());
        QVERIFY(!runFile("txt").isEmpty());
        for (const QString &file : kEbookFiles)
            QVERIFY2(QFileInfo::exists(desktop() + u'/' + file), qPrintable(file));
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 1);
        QCOMPARE(w->windowTitle(), titleBefore);
        // Nothing shown but the question.
        QVERIFY2(Prompts::shown().size() == 1, qPrintable(Prompts::shownMessages().join('|')));
    }

    // A character no font holds: the run writes the PDF and every e-book,
    // and only then is the author told (the message no longer holds the
    // e-books back until it is answered).
    void noticeAfterEveryProduct()
    {
        QString book = bookfixture::kSavedBook;
        book.replace("It ended.", QString::fromUtf8("It ended \uE000 here."));
        bookfixture::prepare(book);
        w = bookfixture::open();
        QVERIFY(bookfixture::converted(*w));
        QStringList missingAtMessage;
        int messages = 0;
        Prompts::setOnShow([&](const QString &) {
            ++messages;
            if (runFile("pdf").isEmpty())
                missingAtMessage << "the PDF";
            for (const QString &file : kEbookFiles)
                if (!QFileInfo::exists(desktop() + u'/' + file))
                    missingAtMessage << file;
        });
        const int plays = w->MoviePlayer1->playCount();
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QCOMPARE(messages, 1);
        QVERIFY2(missingAtMessage.isEmpty(), qPrintable(missingAtMessage.join(", ")));
        const QStringList shown = Prompts::shownMessages();
        QVERIFY2(shown.size() == 1 && shown[0].contains("U+E000") && shown[0].contains("no font"),
                 qPrintable(shown.join('|')));
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 1);
    }
};

VAXO_TEST_MAIN(TstOutputWorker)
#include "tst_outputworker.moc"
