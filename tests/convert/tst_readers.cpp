// The commands that read what a conversion made (the output run, the
// Desktop copy, renumbering, a click on the preview) run right after a
// save or a tick, while that conversion is still under way beside the
// window: each acts on the text it means. Also the words and beeps of a
// tick in their order, and the output run in one-chapter mode.

#include "bookfixture.h"
#include "chapters/chapterview.h"
#include "convert/bookpageview.h"
#include "convert/bookpreview.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "qxm/blocktable.h"
#include "testenv.h"
#include "webtest.h"
#include "window/window1.h"

#include <QAction>
#include <QDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QProcess>
#include <QTest>

#include <atomic>

namespace {
const QString six(6, '\n');
const QString &kBook = testbooks::kByline;
// A new chapter at the book's end.
const QString kAdded = six + "Chapter 3 Zebrafinch\n\nThe zebrafinch sang.";

QString desktop() { return qEnvironmentVariable("HOME") + "/Desktop"; }

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text of the one PDF of the run.
QString pdfText()
{
    const QStringList pdfs = QDir(desktop() + "/howto-pdf").entryList({"*.pdf"});
    if (pdfs.size() != 1)
        return "(" + QString::number(pdfs.size()) + " PDFs)";
    QProcess p;
    p.start("pdftotext", {desktop() + "/howto-pdf/" + pdfs.first(), "-"});
    p.waitForFinished(testenv::kProgramBound);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The link column of the block table's heading rows that hold `heading`.
QStringList headingPages(Window1 &w, const QString &heading)
{
    QStringList pages;
    const BlockTable *t = w.blockTable();
    for (int r = 0; r < t->listCount(); ++r) {
        if (t->cell(r, Window1::glbccell2).contains(heading))
            pages << t->cell(r, Window1::glbclink5);
    }
    return pages;
}

bool settledCycle(Window1 &w)
{
    return testenv::waitFor([&] { return w.session().preview().phase() == BookPreview::Phase::Settled; },
                            testenv::kStateBound, "the cross-check");
}

// The notices from `from` on: words as they are, beeps as "*".
QStringList noticesFrom(int from = 0)
{
    QStringList out;
    for (const Notifier::Entry &e : Notifier::instance().entries())
        out << (e.kind == Notifier::Entry::Beep ? QStringLiteral("*") : e.text);
    return out.mid(from);
}

// The editor's line at its top edge (the book's lines do not wrap).
int topLine(Window1 &w)
{
    return w.TextArea1->cursorForPosition(QPoint(4, 2)).blockNumber();
}
}  // namespace

class TstReaders : public QObject {
    Q_OBJECT

    std::unique_ptr<Window1> open(const QString &book = kBook)
    {
        auto w = bookfixture::openShown(book);
        if (!bookfixture::settled(*w) || !settledCycle(*w))
            return nullptr;
        Prompts::clear();
        Notifier::instance().clearLog();
        return w;
    }

    // A window whose book has a new chapter, right after the road (the
    // save or the tick) that starts its conversion: the conversion is
    // still under way.
    std::unique_ptr<Window1> rightAfter(const QString &road)
    {
        auto w = open();
        if (!w)
            return nullptr;
        bookfixture::typeAtEnd(*w, kAdded);
        if (road == "save" ? !bookfixture::save(*w) : (w->timerconvert_Action(w->timerconvert), false))
            return nullptr;
        return w->session().preview().converting() ? std::move(w) : nullptr;
    }

private slots:
    void cleanup() { BookPreview::setMadeHook({}); }

    // Output right after the save or the tick: the PDF and the e-books hold
    // the edit, and the PDF's page numbers stay in the block table that the
    // conversion leaves.
    void outputRightAfter_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("save") << "save";
        QTest::newRow("tick") << "tick";
    }
    void outputRightAfter()
    {
        QFETCH(QString, road);
        auto w = rightAfter(road);
        QVERIFY(w);
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QCOMPARE(Prompts::shownMessages(), QStringList());
        QVERIFY2(pdfText().contains("zebrafinch sang."), qPrintable(pdfText()));
        QVERIFY(readFile(desktop() + "/howto-epub/howto.html").contains("zebrafinch sang."));
        QVERIFY(readFile(desktop() + "/howto5.html").contains("zebrafinch sang."));
        QVERIFY(settledCycle(*w));
        const QStringList pages = headingPages(*w, "Zebrafinch");
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.first().toInt() > 1, qPrintable(pages.first()));
        QCOMPARE(w->pdfRows().size(), w->blockTable()->rows().size());
    }

    // The Desktop copy is the page of the text saved, also when the next
    // tick's conversion (of a word typed after the save) comes before the
    // A text the conversion declines (too few chapters) is still the one
    // the output run makes its products from, never the last one converted.
    void outputOfATextTheConversionDeclines()
    {
        auto w = open();
        QVERIFY(w);
        w->TextArea1->setText(" Zebra Book\nThe zebrafinch sang.");
        Notifier::instance().clearLog();
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QVERIFY(Notifier::instance().spoken().contains("not enough chapters"));
        QVERIFY2(pdfText().contains("zebrafinch sang."), qPrintable(pdfText()));
        QVERIFY(readFile(desktop() + "/howto-epub/howto.html").contains("zebrafinch sang."));
        QVERIFY(!pdfText().contains("Chapter 2"));
    }

    // save's has arrived.
    void desktopCopyIsOfTheSavedText()
    {
        auto w = open();
        QVERIFY(w);
        bookfixture::typeAtEnd(*w, kAdded);
        QVERIFY(bookfixture::save(*w));
        bookfixture::typeAtEnd(*w, " Unsavedword.");
        w->timerconvert_Action(w->timerconvert);
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(bookfixture::savesDone(*w));
        const QString copy = readFile(desktop() + "/howto.html");
        QVERIFY(copy.contains("zebrafinch sang."));
        QVERIFY(!copy.contains("Unsavedword"));
        QVERIFY(w->ghall().contains("Unsavedword"));
        QVERIFY(readFile(desktop() + "/vaxo-folder/howto-40.qxm").contains("zebrafinch sang."));
    }

    // Renumbering right after the save or the tick lists the new chapter;
    // also when it is asked for at once after Ctrl+S, while the save is
    // still on its worker (nothing converts yet).
    void renumberRightAfter_data()
    {
        outputRightAfter_data();
        QTest::newRow("save not waited for") << "at once";
    }
    void renumberRightAfter()
    {
        QFETCH(QString, road);
        std::unique_ptr<Window1> w;
        if (road == "at once") {
            w = open();
            QVERIFY(w);
            bookfixture::typeAtEnd(*w, kAdded);
            w->findChild<QAction *>("stuffsnowball")->trigger();
            QVERIFY(w->bookFile().savesPending() > 0);
        } else {
            w = rightAfter(road);
        }
        QVERIFY(w);
        w->dorenumberchapters();
        QVERIFY(testenv::waitFor([&] { return !w->lbrenumber->isHidden(); }, testenv::kStateBound,
                                 "the renumbering panel"));
        QStringList rows;
        for (int i = 0; i < w->lbrenumber->listCount(); ++i)
            rows << w->lbrenumber->cell(i, 0);
        QCOMPARE(rows, (QStringList{" A Book", "Chapter 1", "Chapter 2", "Chapter 3 Zebrafinch"}));
        w->dorenumberchapters();
        QVERIFY(w->lbrenumber->isHidden());
    }

    // A click on the page shown while the conversion of an edit that put
    // blocks in before the block clicked is under way: the editor goes to
    // the block clicked.
    void clickDuringAConversion()
    {
        QString book = " A Book\n\nby Someone" + six + "Chapter 1";
        for (int k = 1; k <= 60; ++k)
            book += QString("\n\nBlock %1").arg(k);
        auto w = open(book);
        QVERIFY(w);
        w->resize(1200, 900);
        QVERIFY(testenv::waitFor([&] { return w->HTMLViewer2->shownSource() == w->editorText(); },
                                 testenv::kProgramBound, "the page shown"));
        QVERIFY(webtest::waitLoaded(w->HTMLViewer2));
        // Three paragraphs in after the title.
        QTextCursor c(w->TextArea1->document()->findBlockByNumber(0));
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertText("\n\nNew one.\n\nNew two.\n\nNew three.");
        w->timerconvert_Action(w->timerconvert);
        QVERIFY(w->session().preview().converting());
        // Chunk 25 of the page shown is "Block 20" (the title, the author,
        // the two empty blocks and the heading come first).
        w->HTMLViewer2_TitleChanged(w->HTMLViewer2, "25");
        const int line = w->TextArea1->document()->find("Block 20").blockNumber();
        QTRY_COMPARE_WITH_TIMEOUT(topLine(*w), line - 5, testenv::kStateBound);
        QVERIFY(bookfixture::converted(*w));
    }

    // The words and beeps of a tick, in their order, whether the worker
    // finishes after the tick has returned or had finished before it.
    void tickWordsInOrder_data()
    {
        QTest::addColumn<bool>("early");
        QTest::newRow("late") << false;
        QTest::newRow("early") << true;
    }
    void tickWordsInOrder()
    {
        QFETCH(bool, early);
        auto w = open();
        QVERIFY(w);
        // A picture that is not there gives the conversion a notice; a new
        // tab chapter changes the index (made on the worker) and the tab
        // labels, shown as the conversion arrives.
        bookfixture::typeAtEnd(*w, "\n\nA picture:\n\nnothere.png" + six + "Zebra-tab\n\nStripes.");
        if (early) {
            std::atomic<bool> made = false;
            BookPreview::setMadeHook([&](const QString &) { made = true; });
            w->convertAhead(w->editorText());
            QVERIFY(testenv::waitFor([&] { return made.load(); }, testenv::kStateBound, "the conversion ahead"));
        }
        Notifier::instance().clearLog();
        w->timerconvert_Action(w->timerconvert);
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(testenv::waitFor([&] { return w->timermindmeld->mode() == 0; }, testenv::kStateBound,
                                 "the mind-meld"));
        QStringList notices = noticesFrom();
        // The render's words and beeps come later, in their own time.
        notices = notices.mid(0, notices.indexOf("same as last convert") + 1);
        QCOMPARE(notices, (QStringList{"timer convert", "*", "*", "*", "image file not exists", "*", "*",
                                       "same as last convert"}));
        QCOMPARE(w->wordcount->text(), QString("20 words, in 4 sections"));
        QCOMPARE(w->chaptermenu->rowText(4), QString("Zebra-tab"));
        QCOMPARE(w->fivetabs1->caption(), QString("Zebra"));
        QVERIFY(!w->fivetabs1->isHidden());
    }

    // Output in one-chapter mode: the PDF and the e-books are of the whole
    // book with the chapter's edit; the mode, the editor, the previews and
    // the window's table stay; the PDF view reads the run's own table.
    void outputInOneChapterMode()
    {
        auto w = open();
        QVERIFY(w);
        const QString page = w->ghall();
        w->dooneorall("one");
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        bookfixture::typeAtEnd(*w, " Oneword.");
        const QString chapter = w->editorText();
        QVERIFY(bookfixture::save(*w));
        w->outputbutton->onAction();
        QVERIFY(bookfixture::outputDone(*w));
        QCOMPARE(Prompts::shownMessages(), QStringList());
        const QString pdf = pdfText();
        QVERIFY2(pdf.contains("Oneword."), qPrintable(pdf));
        QVERIFY(pdf.contains("ended."));
        QVERIFY(readFile(desktop() + "/howto-epub/howto.html").contains("Oneword."));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        QCOMPARE(w->editorText(), chapter);
        QCOMPARE(w->ghall(), page);
        QVERIFY(!w->blockTable()->rows().empty());
        for (const qxm::BlockRow &row : w->blockTable()->rows()) {
            QVERIFY(!row[Window1::glbccell2].contains("Oneword"));
            QVERIFY(row[Window1::glbclink5].isEmpty());
        }
        bool found = false;
        for (const qxm::BlockRow &row : w->pdfRows()) {
            if (row[Window1::glbccell2].contains("Oneword"))
                found = !row[Window1::glbclink5].isEmpty();
        }
        QVERIFY(found);
    }
};

VAXO_TEST_MAIN(TstReaders)
#include "tst_readers.moc"
