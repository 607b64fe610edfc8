#include "bookfixture.h"
#include "testenv.h"

#include <QMenu>

namespace {
const QString kBook = " Book\n\nAuthor" + QString(6, '\n') + "Chapter 1\n\nText.\n";
}

class TstChrome : public QObject {
    Q_OBJECT
private slots:
    void startupPassThenHover()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        // Both steps of the start-up pass have run.
        QTRY_VERIFY(w->timerenabledtrue->mode() == 0 && w->timerenabledfalse->mode() == 0);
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
        QTRY_VERIFY(w->timerenabledtrue->mode() == 0 && w->timerenabledfalse->mode() == 0);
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
        QTRY_COMPARE(w->gallorone, QString("one"));
        QTRY_VERIFY(!w->chaptermenu->shownMenu());
    }
};

VAXO_TEST_MAIN(TstChrome)
#include "tst_chrome.moc"
