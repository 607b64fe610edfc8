#include "bookfixture.h"
#include "testenv.h"

#include <QMenu>
#include <QTcpServer>

namespace {
const QString &kBook = testbooks::kOneChapter;
}

class TstChrome : public QObject {
    Q_OBJECT

    // The strips show what is there: the tab button of the one tab chapter,
    // not the four without one, and no "Vu-Up" without a link.
    static bool stripsShowWhatIsThere(Window1 &w, const char *after)
    {
        bool ok = true;
        for (QWidget *c : {static_cast<QWidget *>(w.fivetabs2), static_cast<QWidget *>(w.fivetabs3),
                           static_cast<QWidget *>(w.fivetabs4), static_cast<QWidget *>(w.fivetabs5),
                           static_cast<QWidget *>(w.showurl)}) {
            if (!c->isHidden()) {
                qWarning("%s shows after %s", qPrintable(c->objectName()), after);
                ok = false;
            }
        }
        return ok;
    }

private slots:
    void stripsShowOnlyWhatIsThere()
    {
        bookfixture::prepare(" Book\n\nAuthor" + QString(6, '\n') + "Chapter 1\n\nText." + QString(6, '\n')
                             + "Notes-tab\n\nA note.\n");
        auto w = bookfixture::open();
        w->resize(1300, 900);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        QVERIFY(bookfixture::settled(*w));
        QVERIFY(!w->fivetabs1->isHidden());
        QCOMPARE(w->fivetabs1->caption(), QString("Notes"));
        QVERIFY(stripsShowWhatIsThere(*w, "start-up"));

        w->dotabschaptersorter();
        QVERIFY(bookfixture::switched(*w));
        QVERIFY(!w->lbsort->isHidden());
        w->sortbutton1_Action(w->sortbutton1);
        QVERIFY(stripsShowWhatIsThere(*w, "the sorter's cancel"));
        QVERIFY(!w->fivetabs1->isHidden());
        w->dooneorall("all");

        w->dorenumberchapters();
        w->lbrenumberdone_Action(w->lbrenumberdone);
        QVERIFY(stripsShowWhatIsThere(*w, "the renumber panel's done"));

        w->dotabslibrary();
        w->dotabslibrary();
        QVERIFY(stripsShowWhatIsThere(*w, "leaving the library by its command"));
        w->dotabslibrary();
        w->backtofile_Action(w->backtofile);
        QVERIFY(stripsShowWhatIsThere(*w, "leaving the library by its button"));

        w->dotabshtml();
        QVERIFY(stripsShowWhatIsThere(*w, "the html view"));
        w->dotabsraw();
        QVERIFY(stripsShowWhatIsThere(*w, "the raw view"));
        w->dotabstext();
        QVERIFY(stripsShowWhatIsThere(*w, "the text view"));

        // The auto-hide on, the pointer in the middle, then in the bottom
        // band; the auto-hide off again (which shows the strips).
        w->togglealwaysshowbuttons();
        w->Event_MouseMove(10, w->Height() / 2);
        QVERIFY(w->fivetabs1->isVisible() && w->airbutton->isHidden());
        w->Event_MouseMove(10, w->Height() - 10);
        QVERIFY(!w->airbutton->isHidden() && !w->fivetabs1->isHidden());
        QVERIFY(stripsShowWhatIsThere(*w, "the bottom band"));
        w->togglealwaysshowbuttons();
        QVERIFY(stripsShowWhatIsThere(*w, "Always Show Buttons"));

        // An upload that gets no answer: still no link to show.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        w->uploadEndpoint = QString("http://127.0.0.1:%1/vaxo/simple.py").arg(closed.serverPort());
        closed.close();
        w->doupload();
        QVERIFY(bookfixture::uploadDone(*w));
        QVERIFY(w->gurl.isEmpty());
        QVERIFY(stripsShowWhatIsThere(*w, "an upload without a link"));
        w->dotabschaptersorter();
        QVERIFY(bookfixture::switched(*w));
        w->sortbutton3_Action(w->sortbutton3);
        QVERIFY(stripsShowWhatIsThere(*w, "the sorter's done after the upload"));
    }

    void startupPassThenHover()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        // Both steps of the start-up pass have run.
        QVERIFY(bookfixture::settled(*w));
        const QList<QWidget *> pass{w->librarybutton, w->textbutton, w->htmlbutton, w->rawbutton,
                                    w->findbox, w->replacebox, w->versionnumber, w->airbutton,
                                    w->findbutton, w->replacebutton, w->previewbutton, w->tocbutton,
                                    w->savebutton, w->uploadbutton, w->Listbox1, w->wordcount,
                                    w->nextbutton, w->prevbutton, w->chaptermenu, w->fivetabs1,
                                    w->fivetabs2, w->fivetabs3, w->fivetabs4, w->fivetabs5};
        for (QWidget *c : pass)
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(!w->focusWidget() || !w->focusWidget()->hasFocus());
        QVERIFY(w->backtofile->isEnabled());

        // The pointer over a button enables it; leaving disables it again.
        const QPoint onSave = w->savebutton->mapTo(w.get(), w->savebutton->rect().center());
        QTest::mouseMove(w.get(), onSave);
        QTRY_VERIFY(w->savebutton->isEnabled());
        QTest::mouseMove(w.get(), w->TextArea1->mapTo(w.get(), w->TextArea1->rect().center()));
        QTRY_VERIFY(!w->savebutton->isEnabled());
        QVERIFY(!w->Listbox1->isEnabled());
    }

    // The chapter menu button's rows can be chosen: the pointer leaves the
    // button for its opened menu, which disables the button, and the menu
    // stays usable, the toggle row included.
    void chapterMenuRowsStayUsable()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        QVERIFY(bookfixture::settled(*w));
        QVERIFY(w->chaptermenu->rowCount() >= 2);

        // The pointer over the button, a click: the menu opens.
        QTest::mouseMove(w.get(), w->chaptermenu->mapTo(w.get(), w->chaptermenu->rect().center()));
        QTRY_VERIFY(w->chaptermenu->isEnabled());
        QTest::mouseClick(w->chaptermenu, Qt::LeftButton);
        QMenu *menu = w->chaptermenu->shownMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // The pointer goes into the menu: the button is left.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w->chaptermenu, &leave);
        QVERIFY(!w->chaptermenu->isEnabled());
        QVERIFY(menu->isEnabled());
        const QList<QAction *> rows = menu->actions();
        QCOMPARE(rows.size(), w->chaptermenu->rowCount());
        for (QAction *a : rows)
            QVERIFY2(a->isEnabled() && menu->isEnabled(), qPrintable(a->text()));

        // A click on the toggle row shows one chapter.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(rows[0]).center());
        QTRY_COMPARE(w->chapterView().gallorone(), QString("one"));
        QTRY_VERIFY(!w->chaptermenu->shownMenu());
    }
};

VAXO_TEST_MAIN(TstChrome)
#include "tst_chrome.moc"
