#include "bookfixture.h"
#include "testenv.h"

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
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::qWait(500);  // both steps of the start-up pass have run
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
};

VAXO_TEST_MAIN(TstChrome)
#include "tst_chrome.moc"
