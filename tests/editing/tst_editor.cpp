#include "bookfixture.h"
#include "testenv.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace {
const QString six(6, '\n');
const QString &kBook = testbooks::kOneChapter;
}  // namespace

class TstEditor : public QObject {
    Q_OBJECT
private slots:
    void editLock()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        // The start-up enabling pass is over: it disables the strip's fields
        // and takes the focus away, and must not do so in the middle of what
        // follows.
        QVERIFY(bookfixture::settled(*w));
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
        QTest::keyClicks(w->TextArea1->shown(), "typed");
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
        auto w = bookfixture::openForTyping();
        QVERIFY(w);

        // The caret inside "brown", then one word to the left.
        const int inside = int(w->TextArea1->text().indexOf("brown")) + 2;
        QTextCursor c = w->TextArea1->textCursor();
        c.setPosition(inside);
        w->TextArea1->setTextCursor(c);
        QTest::keyClick(w->TextArea1->shown(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(w->TextArea1->textCursor().position(), inside - 2);
        QVERIFY(!w->TextArea1->textCursor().hasSelection());

        QTest::keyClick(w->TextArea1->shown(), Qt::Key(key), Qt::ControlModifier);
        QVERIFY2(w->TextArea1->text().contains(marked), qPrintable(w->TextArea1->text()));
        // Again, from the selection the marking left: the word as it was.
        QTest::keyClick(w->TextArea1->shown(), Qt::Key(key), Qt::ControlModifier);
        QVERIFY2(w->TextArea1->text().contains("The quick brown fox."), qPrintable(w->TextArea1->text()));
    }

    // Real keys: a paragraph the author types (Return twice, then words)
    // is in the body format of the loaded text, Georgia 18 at the editor's
    // line spacing, after a paragraph, after a chapter head and at the end
    // of the book.
    void typedParagraphKeepsTheBodyFormat_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("end of a paragraph") << "The quick brown fox.";
        QTest::newRow("end of a chapter head") << "Chapter 1";
        QTest::newRow("end of the book") << "The last line.\n";
    }
    void typedParagraphKeepsTheBodyFormat()
    {
        QFETCH(QString, after);
        bookfixture::prepare(" Book\n\nAuthor" + six + "Chapter 1\n\nThe quick brown fox.\n\nThe last line.\n");
        auto w = bookfixture::openForTyping();
        QVERIFY(w);

        // The loaded body text: the format a typed paragraph must have.
        QTextCursor body(w->TextArea1->document());
        body.setPosition(int(w->TextArea1->text().indexOf("quick")) + 1);
        const QTextCharFormat loaded = body.charFormat();
        QCOMPARE(loaded.fontFamilies().toStringList().value(0), QString("Georgia"));
        QVERIFY(body.blockFormat().lineHeight() > 100);

        // The caret where the author clicks: the end of `after`.
        QTextCursor c = w->TextArea1->textCursor();
        c.setPosition(int(w->TextArea1->text().indexOf(after) + after.size()));
        QTest::mouseClick(w->TextArea1->viewport(), Qt::LeftButton, {}, w->TextArea1->cursorRect(c).center());
        QCOMPARE(w->TextArea1->textCursor().position(), c.position());
        QTest::keyClick(w->TextArea1->shown(), Qt::Key_Return);
        QTest::keyClick(w->TextArea1->shown(), Qt::Key_Return);
        QTest::keyClicks(w->TextArea1->shown(), "Typed words");

        QTextCursor typed(w->TextArea1->document());
        const int at = int(w->TextArea1->text().indexOf("Typed words"));
        QVERIFY(at > 0);
        QCOMPARE(w->TextArea1->text().mid(at - 2, 2), QString("\n\n"));
        typed.setPosition(at + 3);
        QCOMPARE(typed.charFormat().fontFamilies().toStringList().value(0), QString("Georgia"));
        QCOMPARE(typed.charFormat().font().pixelSize(), loaded.font().pixelSize());
        QCOMPARE(typed.charFormat().font().bold(), false);
        QCOMPARE(typed.blockFormat().lineHeight(), body.blockFormat().lineHeight());
        QCOMPARE(typed.blockFormat().lineHeightType(), body.blockFormat().lineHeightType());
        // The empty paragraph between is spaced alike.
        QCOMPARE(typed.block().previous().blockFormat().lineHeight(), body.blockFormat().lineHeight());
    }
};

VAXO_TEST_MAIN(TstEditor)
#include "tst_editor.moc"
