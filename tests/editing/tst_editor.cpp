#include "bookfixture.h"
#include "testenv.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTextCursor>

namespace {
const QString six(6, '\n');
const QString kBook = " Book\n\nAuthor" + six + "Chapter 1\n\nText.\n";
}  // namespace

class TstEditor : public QObject {
    Q_OBJECT
private slots:
    void editLock()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The start-up enabling pass is over: it disables the strip's fields
        // and takes the focus away, and must not do so in the middle of what
        // follows.
        QTRY_VERIFY(w->timerenabledtrue->mode() == 0 && w->timerenabledfalse->mode() == 0);
        QVERIFY(!w->findbox->isEnabled());
        // Locked at start: read-only, and the focus is refused.
        QVERIFY(w->TextArea1->isReadOnly());
        w->TextArea1->setFocus();
        QTRY_VERIFY(!w->TextArea1->hasFocus());
        QCOMPARE(controls::backColor(w->TextArea1), controls::backColor(w->replacebox));

        QVERIFY(w->_EditEditText_Action());
        QCOMPARE(w->gediton, 1);
        QVERIFY(!w->TextArea1->isReadOnly());
        QTRY_VERIFY(w->TextArea1->hasFocus());
        QCOMPARE(controls::backColor(w->TextArea1), QColor(252, 252, 252));
        QTest::keyClicks(w->TextArea1, "typed");
        QVERIFY(w->TextArea1->text().contains("typed"));
        QCOMPARE(w->timerconvert->mode(), 2);
        QCOMPARE(w->timerconvert->period(), 3000);

        // The focus may go to the find field (enabled while the pointer is
        // over it) and stays there.
        const QPointF inside = w->findbox->rect().center();
        QEnterEvent enter(inside, w->findbox->mapToGlobal(inside), w->findbox->mapToGlobal(inside));
        QApplication::sendEvent(w->findbox, &enter);
        QVERIFY(w->findbox->isEnabled());
        w->findbox->setFocus();
        QTRY_VERIFY(w->findbox->hasFocus());
        QCOMPARE(controls::backColor(w->TextArea1), controls::backColor(w->replacebox));

        // Twice: locked again.
        w->_EditEditText_Action();
        QCOMPARE(w->gediton, 0);
        QVERIFY(w->TextArea1->isReadOnly());
        QVERIFY(!w->TextArea1->hasFocus());
    }

    // Real keys: Ctrl+Left leaves the caret at the start of a word, and
    // Ctrl+I or Ctrl+B then marks that word.
    void markWordAtCaretStart_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("marked");
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "The quick _brown_ fox.";
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "The quick *brown* fox.";
    }
    void markWordAtCaretStart()
    {
        QFETCH(int, key);
        QFETCH(QString, marked);
        bookfixture::prepare(" Book\n\nAuthor" + six + "Chapter 1\n\nThe quick brown fox.\n");
        auto w = bookfixture::open();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY2(QTest::qWaitFor([&] { return w->timerenabledtrue->mode() == 0 && w->timerenabledfalse->mode() == 0; },
                                 60000),
                 "the start-up enabling pass");
        QVERIFY(w->_EditEditText_Action());
        QTRY_VERIFY(w->TextArea1->hasFocus());

        // The caret inside "brown", then one word to the left.
        const int inside = int(w->TextArea1->text().indexOf("brown")) + 2;
        QTextCursor c = w->TextArea1->textCursor();
        c.setPosition(inside);
        w->TextArea1->setTextCursor(c);
        QTest::keyClick(w->TextArea1, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(w->TextArea1->textCursor().position(), inside - 2);
        QVERIFY(!w->TextArea1->textCursor().hasSelection());

        QTest::keyClick(w->TextArea1, Qt::Key(key), Qt::ControlModifier);
        QVERIFY2(w->TextArea1->text().contains(marked), qPrintable(w->TextArea1->text()));
        // Again, from the selection the marking left: the word as it was.
        QTest::keyClick(w->TextArea1, Qt::Key(key), Qt::ControlModifier);
        QVERIFY2(w->TextArea1->text().contains("The quick brown fox."), qPrintable(w->TextArea1->text()));
    }
};

VAXO_TEST_MAIN(TstEditor)
#include "tst_editor.moc"
