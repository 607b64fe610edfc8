/*
 * Tests of the chapter index the window builds from the book's sections: the chapter menu, the
 * list box, the word count, the numbered chapter slot actions, the tab bindings and the links page
 * shown in HTMLViewer1. Each test prepares a book, opens a window, usually replaces the editor
 * text, calls dotimer1action with a Refresh reason and waits on bookfixture::converted before
 * checking. The links page tests wait for the page to load through webtest, then run script in it
 * or click on it.
 */
#include "bookfixture.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "testenv.h"
#include "webtest.h"

#include <QAction>
#include <QSignalSpy>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>

namespace {
// Six line ends separate two sections in the books built here.
const QString six(6, '\n');
const QString &kBook = testbooks::kTwoChapters;

// Collects the first column of every row of the list box.
QStringList listRows(ListBox *l)
{
    QStringList rows;
    for (int r = 0; r < l->listCount(); ++r)
        rows << l->cell(r, 0);
    return rows;
}

// Slot actions are found by object name: slot 3 is "Chapterschapterstab3".
QAction *slotItem(Window1 &w, int k)
{
    return w.findChild<QAction *>(QString("Chapterschapterstab%1").arg(k));
}

// A book of n sections, titled S1 .. Sn (the first is the book's title).
QString sectionsBook(int n, const QString &suffix = QString())
{
    // For n = 3 this gives " S1\n\nBy me" + six + "S2\n\nText." + six + "S3\n\nText.\n"; the
    // suffix goes after titles S2 to Sn only, never after S1.
    QString t = " S1\n\nBy me";
    for (int k = 2; k <= n; ++k)
        t += six + QString("S%1").arg(k) + suffix + "\n\nText.";
    return t + "\n";
}

}  // namespace

class TstChapterIndex : public QObject {
    Q_OBJECT
private slots:
    void firstIndexAfterStartUp()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        // A leading prompt row, one row per section, and a "--" end row; the menu and the list box
        // show the same rows.
        const QStringList rows{"----- show one chapter instead -----", "My Book", "Chapter 1", "Chapter 2", "--"};
        QCOMPARE(w->chaptermenu->rows(), rows);
        QCOMPARE(listRows(w->Listbox1), rows);
        // Section titles in the list box are centred.
        QCOMPARE(w->Listbox1->model()->index(2, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(w->wordcount->text(), QString("12 words, in 3 sections"));
        QCOMPARE(controls::textSize(w->wordcount), 12.0);
        QCOMPARE(w->wordcount->cursorPosition(), 0);
        QVERIFY(!w->wordcount->hasSelectedText());
        QCOMPARE(slotItem(*w, 1)->text(), QString("My Book"));
        QCOMPARE(slotItem(*w, 3)->text(), QString("Chapter 2"));
        // Slot 4 lies past the three sections, so it shows "-".
        QCOMPARE(slotItem(*w, 4)->text(), QString("-"));
        QCOMPARE(w->glasts, w->editorText());
        // The first index chose row 1 and went there.
        QCOMPARE(w->chaptermenu->menuValue(), 1);
        QCOMPARE(w->chaptermenu->caption(), QString("My Book"));
        QCOMPARE(w->TextArea1->verticalScrollBar()->value(), 0);
        // The design row of the sorter's list went with the first index.
        QCOMPARE(w->lbsort->listCount(), 0);
        QCOMPARE(w->chapterView().gsortboxshutup, 0);
        QCOMPARE(w->Listbox1->columnCount(), 3);
        QCOMPARE(w->Listbox1->heading(1), QString("characters"));
    }

    // Later indexes keep the chosen row, also when it now names another
    // section; the caption stays until the next jump.
    void laterIndexKeepsTheChosenRow()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        // Row 3 is Chapter 2; inserting the Prologue makes row 3 name Chapter 1, yet the chosen
        // row stays 3 and the caption stays "Chapter 2".
        w->chaptermenu->chooseRow(3);
        QCOMPARE(w->chaptermenu->caption(), QString("Chapter 2"));
        w->TextArea1->setText(QString(kBook).replace("Chapter 1", "Prologue\n\nx" + six + "Chapter 1"));
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        QCOMPARE(w->chaptermenu->rows().mid(1, 4), (QStringList{"My Book", "Prologue", "Chapter 1", "Chapter 2"}));
        QCOMPARE(w->chaptermenu->menuValue(), 3);
        QCOMPARE(w->chaptermenu->caption(), QString("Chapter 2"));
        // Prologue and x add two words to the twelve, and one section to the three.
        QCOMPARE(w->wordcount->text(), QString("14 words, in 4 sections"));
    }

    // An edit that leaves every title alone leaves the chapter list's rows
    // and the links page as they stand (a huge book's would be made again);
    // a changed title refills both.
    void unchangedTitlesKeepListAndLinksPage()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        QVERIFY(webtest::waitLoaded(w->HTMLViewer1));
        // Each model reset of the list is one refill; wholeLoads counts full reloads of the links
        // page.
        QSignalSpy refills(w->Listbox1->model(), &QAbstractItemModel::modelReset);
        const int loads = w->HTMLViewer1->wholeLoads();

        w->TextArea1->setText(QString(kBook).replace("It began.", "It began at once."));
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        // "at once" adds two words, 12 to 14, and touches no title: no refill, no reload.
        QCOMPARE(w->wordcount->text(), QString("14 words, in 3 sections"));
        QCOMPARE(refills.size(), 0);
        QCOMPARE(w->HTMLViewer1->wholeLoads(), loads);

        w->TextArea1->setText(QString(kBook).replace("Chapter 2", "Chapter Two"));
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        QCOMPARE(listRows(w->Listbox1), w->chaptermenu->rows());
        QCOMPARE(w->Listbox1->cell(3, 0), QString("Chapter Two"));
        QCOMPARE(refills.size(), 1);
        QCOMPARE(w->Listbox1->model()->index(3, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QVERIFY(webtest::waitLoaded(w->HTMLViewer1));
        QCOMPARE(w->HTMLViewer1->wholeLoads(), loads + 1);
        // The new title must reach the page as the text of the link whose href ends in #2.
        QVERIFY(w->HTMLViewer1->pageText().contains("2>Chapter Two"));
    }

    void refreshGuards()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        const QStringList rows = w->chaptermenu->rows();

        // Unchanged text: the tag is spoken, nothing else happens.
        Notifier::instance().clearLog();
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        // Unchanged text only speaks "timer convert".
        QCOMPARE(Notifier::instance().spoken(), QStringList{"timer convert"});

        // Blanks and line ends only: silent, nothing changes.
        Notifier::instance().clearLog();
        // Text of blanks and line ends only changes nothing and speaks nothing; the rows stay as
        // before.
        w->TextArea1->setText("  \n\n \n");
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(Notifier::instance().spoken().isEmpty());
        QCOMPARE(w->chaptermenu->rows(), rows);

        // A change of letter case is a change: the titles follow it.
        w->TextArea1->setText(QString(kBook).replace("Chapter 2", "CHAPTER 2"));
        // Refreshing for the AfterSave reason also takes up the change of case into row 3 and into
        // glasts.
        w->dotimer1action(BookSession::Refresh::AfterSave);
        QVERIFY(bookfixture::converted(*w));
        QCOMPARE(w->chaptermenu->rowText(3), QString("CHAPTER 2"));
        QCOMPARE(w->glasts, w->editorText());

        // One chapter shown: only "no".
        w->dooneorall("one");
        QVERIFY(bookfixture::switched(*w));
        w->TextArea1->setText(kBook + "\n\nmore");
        Notifier::instance().clearLog();
        w->dotimer1action(BookSession::Refresh::BeforeConversion);
        QVERIFY(bookfixture::converted(*w));
        QCOMPARE(Notifier::instance().spoken(), QStringList{"no"});
        QCOMPARE(w->chaptermenu->rowText(3), QString("CHAPTER 2"));
    }

    void editorComesBackWithTheIndex()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        // The editor and its two buttons are hidden by hand; the next index refresh must show all
        // three again.
        for (QWidget *c : {static_cast<QWidget *>(w->TextArea1), static_cast<QWidget *>(w->textbutton),
                           static_cast<QWidget *>(w->rawbutton)})
            c->setVisible(false);
        bookfixture::typeAtEnd(*w, "x");
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(!w->TextArea1->isHidden());
        QVERIFY(!w->textbutton->isHidden());
        QVERIFY(!w->rawbutton->isHidden());
    }

    void tabTextsAndBindings()
    {
        bookfixture::prepare(" Book\n\nx" + six + "Ideas-tab\n\nOne idea." + six + "my-table of contents" + six
                             + "Cast-STAB\n\nJo");
        auto w = bookfixture::open();
        // Rows 2 and 4 are bound to the first two tabs, the third tab to nothing (0); gsaveit has
        // six entries, with these sections' texts at 1 to 3.
        QCOMPARE(w->gtab1chapmenuvalue, 2);
        QCOMPARE(w->gtab2chapmenuvalue, 4);
        QCOMPARE(w->gtab3chapmenuvalue, 0);
        QCOMPARE(w->gsaveit, (QStringList{"", "Ideas-tab\n\nOne idea.", "my-table of contents", "Cast-STAB\n\nJo", "", ""}));

        // Fewer tab sections: bindings reset, texts not filled keep theirs.
        w->TextArea1->setText(" Book\n\nx" + six + "Cast-stab\n\nAl\n");
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        QCOMPARE(w->gtab1chapmenuvalue, 2);
        QCOMPARE(w->gtab2chapmenuvalue, 0);
        QCOMPARE(w->gsaveit, (QStringList{"", "Cast-stab\n\nAl", "my-table of contents", "Cast-STAB\n\nJo", "", ""}));
    }

    // Forty-one sections fill forty slots; when the book shrinks, slots
    // past it keep their titles and go nowhere.
    void slots_()
    {
        bookfixture::prepare(sectionsBook(41));
        auto w = bookfixture::open();
        // Forty-one sections plus the prompt and end rows make 43 rows; only slots 1 to 40 exist,
        // so S41 is in the menu alone.
        QCOMPARE(w->chaptermenu->rowCount(), 43);
        for (int k : {1, 2, 40})
            QCOMPARE(slotItem(*w, k)->text(), QString("S%1").arg(k));
        QCOMPARE(w->chaptermenu->rowText(41), QString("S41"));

        // Slot texts double each "&" because Qt menus read a single "&" as a shortcut mark; slots
        // 10 and 12 keep their old titles.
        w->TextArea1->setText(sectionsBook(9, " & Co"));
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        QCOMPARE(slotItem(*w, 9)->text(), QString("S9 && Co"));
        QCOMPARE(slotItem(*w, 10)->text(), QString("S10"));
        QCOMPARE(slotItem(*w, 12)->text(), QString("S12"));

        // The caption and window title show the title as written; only the menu's own text doubles
        // the "&".
        w->dochaptermenugoto(9);
        QCOMPARE(w->chaptermenu->caption(), QString("S9 & Co"));
        QCOMPARE(w->chaptermenu->text(), QString("S9 && Co"));
        QCOMPARE(w->windowTitle(), QString("S9 & Co"));
        const int top = w->TextArea1->verticalScrollBar()->value();
        // Slot 10 names the end row now, 11, 12 and 40 no row at all.
        for (bool handled : {w->_chapterschapterstab10_Action(), w->_chapterschapterstab11_Action(),
                             w->_chapterschapterstab12_Action(), w->_chapterschapterstab40_Action()})
            QVERIFY(handled);
        QCOMPARE(w->chaptermenu->menuValue(), 9);
        QCOMPARE(w->chaptermenu->caption(), QString("S9 & Co"));
        QCOMPARE(w->TextArea1->verticalScrollBar()->value(), top);
        QVERIFY(w->_chapterschapterstab3_Action());
        QCOMPARE(w->chaptermenu->menuValue(), 3);
    }

    // The links page of a two-chapter book, and a click on its entry for
    // section 2 that lands on row 3.
    void linksPage()
    {
        QString book = QString(kBook).replace("It ended.", "It ended.\n\nThen more.");
        // Forty more paragraphs lengthen the book so that a jump can put Chapter 2 at the editor's
        // top line.
        for (int k = 0; k < 40; ++k)
            book += "\n\nParagraph " + QString::number(k) + ".";
        bookfixture::prepare(book);
        auto w = bookfixture::open();
        w->resize(1200, 900);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        const QString p = "<p style=\"margin:0;padding:0;margin-top:8px;margin-left:60px;text-indent:-45px;\">";
        const QString a = "<a style=\"font:16px Arial;text-decoration:none;background-color:#EEEEEE;color:#333333;"
                          "padding:2px 6px 2px 6px;border-top:1px solid #CCCCCC;border-right:1px solid #333333;"
                          "border-bottom:1px solid #333333;border-left:1px solid #CCCCCC;\" href=#";
        // The page holds a close button, one link per section with href #0, #1, #2 counted from
        // the title, and scripts that report clicks by setting document.title and then "reset".
        const QString want =
            "<body style=background:cornsilk><button style=float:right;font-size:18px; onclick=\"docloser()\">x"
            "</button>"
            + p + a + "0>My Book" + p + a + "1>Chapter 1" + p + a + "2>Chapter 2"
            + "</body><script>function docloser(){document.title=\"do-closer\";document.title=\"reset\"}</script>"
              "\n\n<script>document.onclick = function (e){document.title='.';document.title='reset';e = e || "
              "window.event;var element=e.target || e.srcElement;if (element.tagName == 'A') {var "
              "wherego=element.href;var wherefound=wherego.indexOf('#');if (wherefound > 1){document.title='internal "
              "link '+wherego;document.title='reset';return true}document.title=wherego+' external link cancelled "
              "-- get back to writing';document.title='reset';return false;}else {return true;}}</script>\n\n";
        QCOMPARE(w->gsavemeforleftpanel, want);
        QCOMPARE(w->HTMLViewer1->pageText(), want);
        QCOMPARE(w->gh1black, 0);

        QVERIFY(webtest::waitLoaded(w->HTMLViewer1));
        // The centre, in page coordinates, of the third link, the one for Chapter 2.
        const QVariantList box = webtest::evaluate(w->HTMLViewer1,
                                                   "(function(){var r=document.querySelectorAll('a')[2]"
                                                   ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2]})()")
                                     .toList();
        QCOMPARE(box.size(), 2);
        QSignalSpy titles(w->HTMLViewer1, &HtmlView::titleMessage);
        // The mouse click goes to the view's focus proxy, the widget that takes its input.
        QWidget *target = w->HTMLViewer1->focusProxy();
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())));
        // A link click sets four titles: ".", "reset", "internal link " plus the address, "reset";
        // so the message is titles[2].
        QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 4, testenv::kProgramBound);
        QCOMPARE(titles[2].at(0).toString(), "internal link " + w->HTMLViewer1->url().adjusted(QUrl::RemoveFragment).toString() + "#2");
        // The row the message names: section 2 is row 3.
        const QString message = titles[2].at(0).toString();
        // The fragment 2 plus one for the prompt row gives row 3.
        w->dochaptermenugoto(message.mid(message.lastIndexOf('#') + 1).toInt() + 1);
        QCOMPARE(w->chaptermenu->menuValue(), 3);
        QCOMPARE(w->chaptermenu->caption(), QString("Chapter 2"));
        QCOMPARE(bookfixture::topLine(*w), QString("Chapter 2"));
    }

    // Titles show as written, whatever they hold.
    void linksPageShowsTitlesAsWritten()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        // Ten line ends make an empty section between two others.
        w->TextArea1->setText(" My Book\n\nx" + six + "Tom & Jerry <draft>\n\ny" + six + QString("Café Noël\n\nz")
                              + QString(10, '\n') + "w");
        w->dotimer1action(BookSession::Refresh::Timer);
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(webtest::waitLoaded(w->HTMLViewer1));
        const QStringList texts = webtest::evaluate(w->HTMLViewer1, "Array.from(document.querySelectorAll('a'),"
                                                                    "a => a.innerText)")
                                      .toStringList();
        // Ampersand, angle brackets and accented letters come back from the page's link texts
        // exactly as written.
        QCOMPARE(texts, (QStringList{"My Book", "Tom & Jerry <draft>", QString("Café Noël"), "", "w"}));
        QCOMPARE(w->chaptermenu->rowText(4), QString());
        QCOMPARE(slotItem(*w, 4)->text(), QString());
        QCOMPARE(w->chaptermenu->rowText(2), QString("Tom & Jerry <draft>"));
    }

    void leftPanelPages()
    {
        // Never built (no book): "autoc" shows an empty page.
        bookfixture::prepare(QString());
        {
            auto w = bookfixture::open();
            // Without a book the left panel starts with a light blue empty body; a click on the
            // contents button then shows an empty page, since none was built.
            QCOMPARE(w->HTMLViewer1->pageText(), QString("<body style=background:lightblue>"));
            // The click does nothing while the button is disabled.
            w->tocbutton->setEnabled(true);  // as the pointer over it does
            w->tocbutton->click();
            QCOMPARE(w->HTMLViewer1->pageText(), QString());
        }
        // After the panel was closed, "autoc" shows the last page again.
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        // With a black page loaded and gh1black set, the contents button brings back the saved
        // links page and sets gh1black to 0.
        w->HTMLViewer1->loadPage("<body style=background:black>");
        w->gh1black = 1;
        w->tocbutton->setEnabled(true);
        w->tocbutton->click();
        QCOMPARE(w->HTMLViewer1->pageText(), w->gsavemeforleftpanel);
        QCOMPARE(w->gh1black, 0);
        // "Actual Headers TOC" only speaks.
        Notifier::instance().clearLog();
        // This action only speaks its notice and leaves the page as it was.
        QVERIFY(w->_tabsautoc_Action());
        QCOMPARE(Notifier::instance().spoken(), QStringList{"do tabs auto t o c"});
        QCOMPARE(w->HTMLViewer1->pageText(), w->gsavemeforleftpanel);
    }
};

VAXO_TEST_MAIN(TstChapterIndex)
#include "tst_chapterindex.moc"
