/*
 * Tests the window's conversion and its previews. Each test prepares a book folder with
 * bookfixture, opens a window and drives it by typed keys, the conversion timer or direct calls
 * such as doconvert. It then checks the block table, the notifier's spoken log, the tab buttons
 * and actions, and the right and centre HTML views. Pages are probed with JavaScript through
 * webtest. Waits use testenv's bounds on a condition rather than fixed sleeps, except for one
 * short wait where the point is that nothing happens.
 */
#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "convert/bookpreview.h"
#include "kits/escape.h"
#include "kits/notifier.h"
#include "qxm/blocktable.h"
#include "qxm/bookpage.h"
#include "testenv.h"
#include "webtest.h"

#include <QAction>
#include <QImage>
#include <QSignalSpy>
#include <QWebEnginePage>

namespace {
// Six line breaks (five blank lines) set off a chapter heading in these books; in tabLabels, a
// heading after only five breaks gets no tab.
const QString six(6, '\n');
// A reference to the shared two-chapter book that most tests prepare.
const QString &kBook = testbooks::kTwoChapters;

}  // namespace

// Each private slot is one Qt Test case, and guards runs once for each row of guards_data.
class TstPreview : public QObject {
    Q_OBJECT
private slots:
    void oneConversionThreeSecondsAfterTheLastKey()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QSignalSpy resets(w->blockTable(), &QAbstractItemModel::modelReset);
        // The test asserts 3000 ms, so the one-second steps below fit inside a single pause.
        const int pause = w->timerconvert->period();
        QCOMPARE(pause, 3000);
        // Keys a second apart (by the timer's own count): each one starts
        // the pause again, so nothing is converted between them.
        for (int i = 0; i < 3; ++i) {
            // The first key needs no wait. Each later key waits until remaining has dropped by
            // 1000 ms, so the third key comes about two seconds in and the pause has still not run
            // out.
            if (i > 0)
                QVERIFY(testenv::waitFor([&] { return w->timerconvert->remaining() <= pause - 1000; },
                                         testenv::kStateBound, "a second of the pause"));
            QCOMPARE(resets.size(), 0);
            bookfixture::typeAtEnd(*w, "x");
            // After a key the timer is in mode 2, and after the conversion it is back in mode 0.
            QCOMPARE(w->timerconvert->mode(), 2);
            // Remaining is above 2000 again right after the key, so the key restarted the count
            // rather than letting the old one run on.
            QVERIFY(w->timerconvert->remaining() > pause - 1000);
        }
        QCOMPARE(resets.size(), 0);
        // One conversion at the end of the pause, and the timer is off.
        QVERIFY(testenv::waitFor([&] { return resets.size() > 0; }, testenv::kProgramBound, "the conversion"));
        QCOMPARE(resets.size(), 1);
        // glastconvert keeps the text last converted, which now includes all three typed x's.
        QCOMPARE(w->glastconvert, w->editorText());
        QCOMPARE(w->timerconvert->mode(), 0);
        QCOMPARE(w->windowTitle(), QString(" My Book"));
    }

    void guards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        // Whitespace only gives "no text"; a text without a blank line gives "not enough
        // chapters".
        QTest::newRow("no text") << " \n\t " << "no text";
        QTest::newRow("no blank line") << "one line\nanother" << "not enough chapters";
    }
    void guards()
    {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        Notifier::instance().clearLog();
        w->TextArea1->setText(text);
        // Called directly, with no wait on the timer, so the guard's notice is in the log at once.
        w->doconvert();
        // On failure the message shows the whole spoken log joined by '|'.
        QVERIFY2(Notifier::instance().spoken().contains(spoken), qPrintable(Notifier::instance().spoken().join('|')));
        // The timer stays on while a guard holds.
        QCOMPARE(w->timerconvert->mode(), 2);
    }

    void sameAsLastConvert()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        Notifier::instance().clearLog();
        // Opening has already converted the editor's text, so this second call declines.
        w->doconvert();
        QCOMPARE(Notifier::instance().spoken(), QStringList{"same as last convert"});
        // Letter case counts: a case change is converted.
        Notifier::instance().clearLog();
        // Only the letter case changes, so the text differs from glastconvert only by case.
        w->TextArea1->setText(w->TextArea1->text().replace("It began", "It BEGAN"));
        // Converts as a timer tick would, at once.
        w->dotimer1action(BookSession::Refresh::Timer);
        QCOMPARE(w->glastconvert, w->editorText());
        QVERIFY(bookfixture::converted(*w));
        // The table holds the upper-case words, so the "same as last convert" check is
        // case-sensitive.
        QCOMPARE(w->blockTable()->cell(6, 2), QString("It BEGAN."));
    }

    void tabLabels()
    {
        // 116 letters plus "-tab"; its label is cut to its first 99 characters.
        const QString longHead = QString(116, 'h') + "-tab";
        // Six tab chapters but only five buttons, so Sixth-tab gets none. The labels wanted show
        // that "Ideas-stab" becomes "Ideas" and "Data-Table notes" becomes "Datale notes".
        const QString text = " B\n\nA" + six + "Research-tab\n\nx" + six + "Ideas-stab" + six
                             + "Data-Table notes" + six + longHead + six + "Fifth-tab" + six + "Sixth-tab\n\ny";
        bookfixture::prepare(text);
        auto w = bookfixture::open();
        BevelButton *tabs[] = {w->fivetabs1, w->fivetabs2, w->fivetabs3, w->fivetabs4, w->fivetabs5};
        const QStringList want{"Research", "Ideas", "Datale notes", longHead.left(99), "Fifth"};
        for (int k = 0; k < 5; ++k) {
            QVERIFY(!tabs[k]->isHidden());
            QCOMPARE(tabs[k]->caption(), want[k]);
            QCOMPARE(tabs[k]->toolTip(), want[k]);
            // The menu actions tabstab1 to tabstab5 and TabsDroptoTab1 to TabsDroptoTab5 carry the
            // same labels as the buttons.
            QCOMPARE(w->findChild<QAction *>(QString("tabstab%1").arg(k + 1))->text(), want[k]);
            QCOMPARE(w->findChild<QAction *>(QString("TabsDroptoTab%1").arg(k + 1))->text(),
                     "Drop to " + want[k] + " Tab");
        }

        // From five tab chapters to two: the rest are hidden, keep their labels.
        w->TextArea1->setText(" B\n\nA" + six + "One-tab\n\nx" + six + "Two-tab\n\ny"
                              + "\n\n\n\n\nFour blank lines make no tab-tab\n\nz");
        // The last chapter comes after only five line breaks, so it adds no third tab.
        w->doconvert();
        QVERIFY(bookfixture::converted(*w));
        QCOMPARE(w->fivetabs1->caption(), QString("One"));
        QCOMPARE(w->fivetabs2->caption(), QString("Two"));
        QVERIFY(w->fivetabs3->isHidden() && w->fivetabs4->isHidden() && w->fivetabs5->isHidden());
        // A hidden button and its actions keep the label from the earlier conversion.
        QCOMPARE(w->fivetabs3->caption(), QString("Datale notes"));
        QCOMPARE(w->findChild<QAction *>("tabstab4")->text(), longHead.left(99));
    }

    // The centre preview, hidden, takes the book page only once the
    // right-hand preview shows it, so the two never load at once; shown, it
    // takes the current page at once.
    void hiddenCentrePreviewComesSecond()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        // The centre view starts hidden, which is the case the first hand-over tests.
        QVERIFY(w->HTMLViewer3->isHidden());
        // A context object for the connections below: when it is destroyed at the end of the test,
        // the lambdas are disconnected and can no longer touch the captured locals.
        QObject watching;
        int handOvers = 0;
        QStringList atHandOver;
        // Each tick of timerghallload is a hand-over; the lambda records both views' state at that
        // instant.
        connect(w->timerghallload, &ModeTimer::action, &watching, [&] {
            ++handOvers;
            atHandOver << QString("right %1, centre %2")
                              .arg(w->HTMLViewer2->isLoaded() ? "shown" : "loading")
                              .arg(w->HTMLViewer3->pageText() == w->ghall() ? "asked" : "waiting");
        });
        QVERIFY(testenv::waitFor([&] { return handOvers == 1; }, testenv::kProgramBound, "the hand-over"));
        // At the first hand-over the right view is still loading and the centre view has not yet
        // been given the page.
        QCOMPARE(atHandOver, QStringList{"right loading, centre waiting"});
        QVERIFY(testenv::waitFor([&] { return w->HTMLViewer2->isLoaded() && w->HTMLViewer3->pageText() == w->ghall(); },
                                 testenv::kLargePageBound, "the centre preview's page"));

        // An edit: shown as its render is handed over, the centre preview
        // has the new page at once.
        bookfixture::typeAtEnd(*w, "\n\nA new paragraph.");
        // Runs the timer's action at once instead of waiting out the three-second pause.
        w->timerconvert_Action(w->timerconvert);
        QString shownWith;
        // Connected after the first lambda, so on the second hand-over the count is raised first
        // and then the view is shown.
        connect(w->timerghallload, &ModeTimer::action, &watching, [&] {
            w->HTMLViewer3->setVisible(true);
            shownWith = w->HTMLViewer3->pageText();
        });
        QVERIFY(testenv::waitFor([&] { return handOvers == 2; }, testenv::kProgramBound, "the second hand-over"));
        QVERIFY(shownWith.contains("A new paragraph."));
        // The page is read right after setVisible, so showing the view gives it the current page
        // without delay.
        QCOMPARE(shownWith, w->ghall());
        QVERIFY(webtest::waitLoaded(w->HTMLViewer3));
    }

    void pageShowsWithItsChunksAndTitle()
    {
        // prepare returns the book's folder, where the picture and the book file are written.
        const QString folder = bookfixture::prepare(kBook);
        QImage pic(40, 30, QImage::Format_RGB32);
        pic.fill(Qt::red);
        // A 40-pixel-wide picture in the images folder, under the name used by the web link in the
        // book below.
        QVERIFY(pic.save(folder + "/images/x.jpg"));
        testenv::writeFile(folder + "/howto-40.qxm",
                           kBook + "\nSee it: http://example.invalid/pics/x.jpg\n\nautotoc\n");
        auto w = bookfixture::open();
        // The conversion's own page, shown until the background render's
        // page replaces it.
        QCOMPARE(w->HTMLViewer2->pageText(), w->ghall());
        // Before the window is shown, the right view holds the conversion's own page.
        QVERIFY(w->ghall().contains("<body style=background:yellow;width:98%;"));
        w->show();
        QVERIFY(webtest::waitLoaded(w->HTMLViewer2));
        QCOMPARE(w->windowTitle(), QString(" My Book"));
        QCOMPARE(w->previewbutton->caption(), QString("X"));
        // Counts the divs whose id starts with "chunk", one for each chunk the block table gives.
        const int chunks = webtest::evaluate(w->HTMLViewer2, "document.querySelectorAll('div[id^=chunk]').length").toInt();
        QCOMPARE(chunks, bookpage::lastChunk(w->blockTable()->rows()));
        // The last chunk is one below the table's lastIndex.
        QCOMPARE(bookpage::lastChunk(w->blockTable()->rows()), w->blockTable()->lastIndex() - 1);
        // The web picture shows from the images folder.
        QTRY_COMPARE_WITH_TIMEOUT(
            webtest::evaluate(w->HTMLViewer2, "(function(){var i=document.querySelector('img[alt=x]');"
                                     "return i ? i.naturalWidth : -1})()")
                .toInt(),
            40, testenv::kProgramBound);
        // The render is of the editor's text.
        QTRY_COMPARE_WITH_TIMEOUT(w->session().preview().renderedText(), w->TextArea1->text(), testenv::kProgramBound);
    }

    void blocksReadInTheirOwnDirection()
    {
        // In the preview a block reads in its own direction: a right-to-left
        // paragraph (its first letter of a strong direction is) runs from
        // the right, its closing full stop left of its last word; a Latin
        // one from the left, its full stop right of its last word.
        const std::pair<QString, QString> paragraphs[] = {
            {QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD."), "rtl"},
            {QString::fromUtf8("\u0662\u0660\u0662\u0664 \u0643\u0627\u0646 \u0639\u0627\u0645\u0627."), "rtl"},
            {QString::fromUtf8("\"1948\" \u05D4\u05D9\u05D9\u05EA\u05D4 \u05E9\u05E0\u05D4."), "rtl"},
            {QString::fromUtf8("He said \u05E9\u05DC\u05D5\u05DD to them."), "ltr"},
            {"It went on.", "ltr"},
        };
        // Adds a third chapter so the right-to-left paragraphs sit in a chapter of their own.
        QString book = kBook + "\n" + "Chapter 3\n\nIt began again.";
        for (const auto &[paragraph, direction] : paragraphs)
            book += "\n\n" + paragraph;
        bookfixture::prepare(book + "\n");
        auto w = bookfixture::open();
        w->show();
        QVERIFY(webtest::waitLoaded(w->HTMLViewer2));
        // Finds the p.pop whose trimmed text equals %1 and takes its last text node. It returns
        // the paragraph's direction, the left edge of the character before the last '.', and the
        // left edge of the '.' itself. It returns an empty list when no paragraph matches.
        const QString js = "(function(){var p=[].find.call(document.querySelectorAll('p.pop'),function(e){return e.textContent.trim()==%1;});"
                           "if(!p)return [];var t=p.lastChild,n=t.data.lastIndexOf('.'),r=document.createRange();"
                           "r.setStart(t,n-1);r.setEnd(t,n);var last=r.getBoundingClientRect();"
                           "r.setStart(t,n);r.setEnd(t,n+1);var stop=r.getBoundingClientRect();"
                           "return [getComputedStyle(p).direction,last.left,stop.left];})()";
        for (const auto &[paragraph, direction] : paragraphs) {
            // The page shows a pair of quotation marks curled.
            QString shown = paragraph;
            // Only a paragraph with a straight quote changes: the first quote becomes an opening
            // curly quote, then indexOf finds the second, which becomes a closing one.
            if (const qsizetype open = shown.indexOf(u'"'); open >= 0)
                shown.replace(open, 1, QChar(0x201C)).replace(shown.indexOf(u'"'), 1, QChar(0x201D));
            // jsString turns the shown text into a JavaScript string literal for %1.
            const QVariantList got = webtest::evaluate(w->HTMLViewer2, js.arg(escape::jsString(shown))).toList();
            QVERIFY2(got.size() == 3, qPrintable(paragraph));
            QVERIFY2(got[0].toString() == direction, qPrintable(paragraph + ": " + got[0].toString()));
            // The full stop ends the paragraph: left of its last letter in a
            // right-to-left block, right of it in a left-to-right one.
            QVERIFY2((got[2].toDouble() < got[1].toDouble()) == (direction == "rtl"), qPrintable(paragraph));
        }
    }

    void chunkButtonClickSendsItsTitles()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->resize(1200, 900);
        w->show();
        // The click below needs the window mapped on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        QVERIFY(webtest::waitLoaded(w->HTMLViewer2));
        QSignalSpy titles(w->HTMLViewer2, &HtmlView::titleMessage);
        // Scrolls button3 into view, then returns its centre in viewport coordinates; these are
        // used as the click point in the focus proxy.
        const QVariantList box = webtest::evaluate(w->HTMLViewer2, "(function(){document.getElementById('button3')"
                                                          ".scrollIntoView();var r=document.getElementById('button3')"
                                                          ".getBoundingClientRect();return [r.left+r.width/2,"
                                                          "r.top+r.height/2]})()")
                                     .toList();
        QCOMPARE(box.size(), 2);
        const QPoint at(qRound(box[0].toDouble()), qRound(box[1].toDouble()));
        // The web view's focus proxy is the widget that takes its mouse input.
        QWidget *target = w->HTMLViewer2->focusProxy();
        QVERIFY(target);
        // Earlier title messages are dropped, so only the four sent by the click are counted.
        titles.clear();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 4, testenv::kProgramBound);
        QStringList got;
        for (const auto &t : titles)
            got << t.at(0).toString();
        // The click sends four titles in this order, the first being the button's number.
        QCOMPARE(got, (QStringList{"3", "mytitle", ".", "reset"}));
    }

    void largePageShows()
    {
        QString book = " A Long Book\n\nBy Someone";
        const QString para = "\n\nIt was a truth universally acknowledged, that a single writer in possession "
                             "of a good editor must be in want of a preview. ";
        int chapter = 0;
        // Whole chapters of 40 numbered paragraphs are added until the text reaches 1.6 million
        // characters.
        while (book.size() < 1'600'000) {
            book += six + "Chapter " + QString::number(++chapter);
            for (int p = 0; p < 40; ++p)
                book += para + QString::number(p);
        }
        bookfixture::prepare(book + "\n");
        auto w = bookfixture::open();
        w->show();  // a hidden view's page gets little time on a busy machine
        // The page is at least 3 million characters, nearly twice the text.
        QVERIFY(w->ghall().size() > 3'000'000);
        QVERIFY(webtest::waitLoaded(w->HTMLViewer2, testenv::kLargePageBound));
        const int chunks = webtest::evaluate(w->HTMLViewer2, "document.querySelectorAll('div[id^=chunk]').length").toInt();
        QCOMPARE(chunks, bookpage::lastChunk(w->blockTable()->rows()));
        // Far more chunks than in the small books, so the check covers a large page.
        QVERIFY(chunks > 10000);
    }

    void previewNeverLeavesThePage()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        QVERIFY(webtest::waitLoaded(w->HTMLViewer2));
        const QUrl page = w->HTMLViewer2->url();
        // A jump within the page is allowed: the URL keeps the page and takes the fragment.
        webtest::evaluate(w->HTMLViewer2, "location.href='#button2'");
        QTRY_COMPARE(w->HTMLViewer2->url().fragment(), QString("button2"));
        // A local page outside the book, which the view must not load.
        const QString other = qEnvironmentVariable("HOME") + "/elsewhere.html";
        testenv::writeFile(other, "<title>5</title>");
        webtest::evaluate(w->HTMLViewer2, "location.href='" + QUrl::fromLocalFile(other).toString() + "#x'");
        // A fixed half-second wait, since the check is for a navigation that must not happen and
        // so has no signal to wait on.
        QTest::qWait(500);
        // Apart from its fragment, the URL is still the generated page.
        QCOMPARE(w->HTMLViewer2->url().adjusted(QUrl::RemoveFragment), page);
        QVERIFY(w->HTMLViewer2->showsGeneratedPage());
    }
};

// Builds the test program's main for this class.
VAXO_TEST_MAIN(TstPreview)
#include "tst_preview.moc"
