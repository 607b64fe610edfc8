#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "kits/notifier.h"
#include "qxm/blocktable.h"
#include "testenv.h"
#include "webtest.h"

#include <QScrollBar>
#include <QTextBlock>

namespace {
const QString six(6, '\n');

QString chapter(const QString &title)
{
    QString t = title;
    for (int k = 0; k < 40; ++k)
        t += "\n\nParagraph " + QString::number(k) + " of " + title.left(6) + ", long enough to fill a line.";
    return t;
}

// Rows 1 .. 6; row 4 starts a section inside the chapter of row 3.
const QStringList kTitles{"My Book", "Chapter One: The Start", "## Part Two", "The *bold* -- way",
                          "Tom & Jerry <draft>", "Last"};
const QString kBook = " My Book\n\nJane Doe" + six + chapter(kTitles[1]) + six + chapter(kTitles[2]) + QString(5, '\n')
                      + chapter(kTitles[3]) + six + chapter(kTitles[4]) + six + chapter(kTitles[5]) + "\n";

// The top of the page's n-th heading (1 the book's title) in the view.
double headingTop(HtmlView *v, int n)
{
    return webtest::evaluate(v, QString("document.querySelectorAll('h1[id],h2[id],h3[id],h4[id],h5[id],h6[id]')[%1]"
                                        ".getBoundingClientRect().top")
                                    .arg(n - 1))
        .toDouble();
}

void scrollAway(Window1 &w)
{
    for (HtmlView *v : {w.HTMLViewer2, w.HTMLViewer3})
        webtest::evaluate(v, "window.scrollTo(0, document.body.scrollHeight); window.scrollY");
    w.TextArea1->verticalScrollBar()->setValue(w.TextArea1->verticalScrollBar()->maximum() / 2 + 7);
}
}  // namespace

class TstNavigator : public QObject {
    Q_OBJECT
    std::unique_ptr<Window1> m_w;

private slots:
    void initTestCase()
    {
        bookfixture::prepare(kBook);
        m_w = bookfixture::open();
        m_w->resize(1300, 900);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get(), testenv::kProgramBound));
        // The page hand-over puts the book page into the centre preview too.
        QVERIFY(webtest::waitLoaded(m_w->HTMLViewer2));
        m_w->HTMLViewer3->loadPage(m_w->ghall());
        QVERIFY(webtest::waitLoaded(m_w->HTMLViewer3));
        QCOMPARE(m_w->chaptermenu->rows().mid(1, 6), kTitles);
        const int headings = webtest::evaluate(m_w->HTMLViewer2, "document.querySelectorAll('h1[id],h2[id],h3[id],"
                                                                 "h4[id],h5[id],h6[id]').length")
                                 .toInt();
        QCOMPARE(headings, 6);
    }
    void cleanupTestCase()
    {
        m_w.reset();
    }

    // Every way to a chapter moves the editor so that the title line is its
    // top line, and both previews to the chapter's heading.
    void jump_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("row");
        QTest::newRow("menu") << "menu 3" << 1 << 3;
        QTest::newRow("end row acts as row 1") << "menu 7" << 4 << 1;
        QTest::newRow("slot") << "slot 4" << 1 << 4;
        QTest::newRow("Page Down") << "key PageDown" << 4 << 5;
        QTest::newRow("Right") << "key Right" << 5 << 6;
        QTest::newRow("p") << "key p" << 3 << 2;
        QTest::newRow("N") << "key N" << 2 << 3;
        QTest::newRow("Page Up to the top") << "key PageUp" << 2 << 1;
        QTest::newRow("Home") << "key Home" << 5 << 1;
        QTest::newRow("prev wraps to the last title") << "prev" << 1 << 6;
        QTest::newRow("next") << "next" << 5 << 6;
        QTest::newRow("next wraps to row 1") << "next" << 6 << 1;
        QTest::newRow("Prev Chapter") << "item NavigationPrev" << 3 << 2;
        QTest::newRow("Next Chapter") << "item NavigationNextChapter" << 2 << 3;
        QTest::newRow("Top") << "item topgototop" << 4 << 1;
    }
    void jump()
    {
        QFETCH(QString, how);
        QFETCH(int, from);
        QFETCH(int, row);
        Window1 &w = *m_w;
        w.dochaptermenugoto(from);
        QCOMPARE(w.chaptermenu->menuValue(), from);
        scrollAway(w);
        for (HtmlView *v : {w.HTMLViewer2, w.HTMLViewer3})
            QVERIFY(qAbs(headingTop(v, row)) > 50);
        Notifier::instance().clearLog();

        const QString arg = how.section(' ', 1);
        if (how.startsWith("menu")) {
            w.chaptermenu->chooseRow(arg.toInt());
        } else if (how.startsWith("slot")) {
            QVERIFY(arg == "4" && w._chapterschapterstab4_Action());
        } else if (how.startsWith("key")) {
            const QMap<QString, Qt::Key> keys{{"PageDown", Qt::Key_PageDown}, {"PageUp", Qt::Key_PageUp},
                                              {"Right", Qt::Key_Right},       {"Home", Qt::Key_Home},
                                              {"p", Qt::Key_P},               {"N", Qt::Key_N}};
            // A key that no control takes reaches the window.
            QTest::keyClick(w.content(), keys[arg], arg == "N" ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (how == "prev" || how == "next") {
            BevelButton *b = how == "prev" ? w.prevbutton : w.nextbutton;
            b->setEnabled(true);  // as the pointer over it does
            b->click();
        } else if (arg == "NavigationPrev") {
            QVERIFY(w._NavigationPrev_Action());
        } else if (arg == "NavigationNextChapter") {
            QVERIFY(w._NavigationNextChapter_Action());
        } else {
            QVERIFY(w._topgototop_Action());
        }

        const QString title = kTitles[row - 1];
        QCOMPARE(w.chaptermenu->menuValue(), row);
        QCOMPARE(w.chaptermenu->caption(), title);
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(Notifier::instance().spoken(), how == "next" && from == 6 ? QStringList{"wrap"} : QStringList{});
        if (row == 1)
            QCOMPARE(w.TextArea1->verticalScrollBar()->value(), 0);
        else
            QCOMPARE(bookfixture::topLine(w), title);
        for (HtmlView *v : {w.HTMLViewer2, w.HTMLViewer3})
            QTRY_VERIFY2_WITH_TIMEOUT(qAbs(headingTop(v, row)) <= 2, qPrintable(v->objectName()), testenv::kProgramBound);
    }

    void keysWhileTheSorterIsOpen()
    {
        Window1 &w = *m_w;
        w.dochaptermenugoto(3);
        w.lbsort->setVisible(true);
        for (const QString &key : {QString(QChar(11)), QString(QChar(12)), QString(QChar(28)), QString(QChar(29)),
                                   QString(QChar(1)), QString("n"), QString("p")})
            QVERIFY(!w.Event_KeyDown(key));
        QCOMPARE(w.chaptermenu->menuValue(), 3);
        w.lbsort->setVisible(false);
        QVERIFY(!w.Event_KeyDown("x"));
        QVERIFY(w.Event_KeyDown("N"));
        QCOMPARE(w.chaptermenu->menuValue(), 4);
    }

    void noRowChosenDoesNothing()
    {
        Window1 &w = *m_w;
        w.dochaptermenugoto(2);
        for (int v : {-2, -1, 8, 99}) {
            w.chaptermenu->setMenuValue(v);
            w.chaptermenuaction();
            QCOMPARE(w.chaptermenu->caption(), kTitles[1]);
            QCOMPARE(w.chaptermenu->menuValue(), v);
        }
        // From past the rows, next and previous come back to the book.
        w.chaptermenu->setMenuValue(99);
        w.doprev();
        QCOMPARE(w.chaptermenu->menuValue(), 6);
        w.chaptermenu->setMenuValue(99);
        w.donext();
        QCOMPARE(w.chaptermenu->menuValue(), 1);
    }

    // A shown PDF view turns to the page of the chapter's heading block.
    void pdfPage()
    {
        Window1 &w = *m_w;
        BlockTable *t = w.blockTable();
        int heading = -1;
        for (int r = 1; r < t->listCount(); ++r)
            if (t->cell(r, Window1::glbccell2) == "Last")
                heading = r;
        QVERIFY(heading > 0);
        t->setCell(heading, Window1::glbclink5, "7");

        {
            // Written as code writes it: a slider move would bring up the view.
            const QSignalBlocker quiet(w.pdfgotoslider);
            w.pdfgotoslider->setValue(3);
        }
        w.dochaptermenugoto(6);
        QCOMPARE(w.pdfgotoslider->value(), 3);  // the view is hidden: untouched

        w.PDFView->setVisible(true);
        w.dochaptermenugoto(6);
        QCOMPARE(w.pdfgotoslider->value(), 7);
        w.dochaptermenugoto(2);  // no block holds the title alone: first page
        QCOMPARE(w.pdfgotoslider->value(), w.pdfgotoslider->minimum());
        w.PDFView->setVisible(false);
    }

    // One chapter shown: the chosen chapter goes into the editor; a row
    // without a chapter element loads nothing (the chapter holding two
    // sections was made one while the menu still has a row for each).
    void oneChapterShown()
    {
        Window1 &w = *m_w;
        const QString book = w.TextArea1->text();
        w.dooneorall("one");
        QVERIFY(bookfixture::switched(w));
        const QStringList chapters = w.chapterView().gchapters();
        w.dochaptermenugoto(2);
        QCOMPARE(w.TextArea1->text(), " " + chapters[2].trimmed());
        QCOMPARE(w.chapterView().puttingText(), false);
        QCOMPARE(w.chapterView().gchapters(), chapters);
        w.dochaptermenugoto(3);
        QCOMPARE(w.chapterView().gshownchapter(), 3);
        QVERIFY(chapters[3].contains(QString(5, '\n')));
        w.TextArea1->setText("kept");
        QCOMPARE(w.chapterView().gchapters()[3], QString("kept"));
        w.dochaptermenugoto(w.chaptermenu->rowCount() - 2);  // the last title row (the end row stands for row 1)
        QCOMPARE(w.TextArea1->text(), QString("kept"));
        QCOMPARE(w.chapterView().gshownchapter(), 3);
        // The chapter as it was, and back to the whole book, unchanged.
        w.TextArea1->setText(chapters[3]);
        w.dooneorall("all");
        QCOMPARE(w.TextArea1->text().trimmed(), book.trimmed());
        w.TextArea1->setText(book);
        w.dotimer1action(BookSession::Refresh::Timer);
    }
};

VAXO_TEST_MAIN(TstNavigator)
#include "tst_navigator.moc"
