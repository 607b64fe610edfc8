// Find, replace, marking and the Fonts menu in the real editor
// (offscreen): what they do to the text and its formats, and that a change
// of formats alone is no edit.

#include "bookfixture.h"
#include "editing/addfont.h"
#include "kits/notifier.h"
#include "kits/prompts.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {
const QString six(6, '\n');
const QString kBook = " Book\n\nAuthor" + six + "Chapter 1\n\nThe cat sat on the mat." + six
                      + "Chapter 2\n\nA Cat came back, the cat did." + six + "Chapter 3\n\nNo more.\n";

// The format of the character at position.
QTextCharFormat formatAt(const Window1 &w, int position)
{
    QTextCursor c(w.TextArea1->document());
    c.setPosition(position + 1);
    return c.charFormat();
}

// What the character at position shows: its format with the marks that
// its block's layout draws over it.
QTextCharFormat shownAt(const Window1 &w, int position)
{
    QTextCharFormat f = formatAt(w, position);
    const QTextBlock b = w.TextArea1->document()->findBlock(position);
    const int at = position - b.position();
    for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
        if (at >= r.start && at < r.start + r.length)
            f.merge(r.format);
    }
    return f;
}

const QColor kFound(255, 69, 0);
const QColor kReplaced(255, 0, 255);
const QColor kBlack(0, 0, 0);

void setCaret(Window1 &w, int position)
{
    QTextCursor c(w.TextArea1->document());
    c.setPosition(position);
    w.TextArea1->setTextCursor(c);
}

bool isEdit(const Window1 &w)
{
    return w.timerconvert->mode() != 0 || w.ContentsChanged;
}
}  // namespace

class TstFindReplace : public QObject {
    Q_OBJECT
private slots:
    void findMarksWithoutAnEdit()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(bookfixture::settled(*w));
        QVERIFY(!isEdit(*w));
        const QString text = w->editorText();
        const int first = text.indexOf("cat");

        // Organization > "Find" (Ctrl+F) brings the find field; Return in
        // it runs the find.
        QVERIFY(w->_stufffriendly_Action());
        QVERIFY(w->findbox->isVisible() && w->findbox->isEnabled());
        w->findbox->setText("CAT");
        QVERIFY(w->findbutton->isEnabled());
        setCaret(*w, 0);
        QTest::keyClick(w->findbox, Qt::Key_Return);
        // The count comes from beside the window.
        QTRY_COMPARE_WITH_TIMEOUT(w->windowTitle(), QString("3 occurrences found total."), testenv::kStateBound);
        QCOMPARE(w->TextArea1->textCursor().position(), first + 3);
        QVERIFY(!w->TextArea1->textCursor().hasSelection());
        for (int i = first; i < first + 3; ++i) {
            const QTextCharFormat f = shownAt(*w, i);
            QCOMPARE(f.foreground().color(), kFound);
            QVERIFY(f.fontItalic());
            QCOMPARE(f.fontWeight(), int(QFont::Bold));
            // Shown over the text: its own format stays.
            QCOMPARE(formatAt(*w, i).foreground().color(), kBlack);
            QVERIFY(!formatAt(*w, i).fontItalic());
        }
        QCOMPARE(shownAt(*w, first + 3).foreground().color(), kBlack);
        QCOMPARE(w->editorText(), text);

        // A change of formats is no edit: no conversion is scheduled and
        // closing does not ask.
        QVERIFY(!isEdit(*w));

        // Nor is a font from the Fonts menu.
        QVERIFY(w->FontsMenu);
        const QList<AddFont *> fonts = w->FontsMenu->findChildren<AddFont *>();
        QVERIFY(!fonts.isEmpty());
        fonts.last()->trigger();
        QCOMPARE(w->windowTitle(), fonts.last()->text());
        QCOMPARE(formatAt(*w, 5).fontFamilies().toStringList().value(0), fonts.last()->text());
        QVERIFY(!isEdit(*w));

        Prompts::clear();
        QVERIFY(w->Event_Close());
        QVERIFY(Prompts::shown().isEmpty());
        w->timertoquit->setMode(0);

        // Typing is an edit again.
        w->doedittoggle();
        QTRY_VERIFY(w->TextArea1->hasFocus());
        QTest::keyClicks(w->TextArea1->shown(), "x");
        QCOMPARE(w->timerconvert->mode(), 2);
        QVERIFY(w->ContentsChanged);
    }

    void emptyOrMissingFindChangesNothing()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        const int undoSteps = w->TextArea1->document()->availableUndoSteps();
        for (const QString &f : {QString(), QString("dog")}) {
            Notifier::instance().clearLog();
            setCaret(*w, 7);
            w->findbox->setText(f);
            QCOMPARE(w->findbutton->isEnabled(), !f.isEmpty());
            QVERIFY(w->_stuffgoofball_Action());
            QCOMPARE(w->windowTitle(), QString("that string does not exist in this text."));
            QCOMPARE(Notifier::instance().spoken(), QStringList{"nope"});
            QCOMPARE(w->TextArea1->textCursor().position(), 7);
            QCOMPARE(w->TextArea1->document()->availableUndoSteps(), undoSteps);
        }
    }

    // A typed word, a find, a replace and the find that follows a second
    // later: the marks are no steps of the undo history, so Ctrl+Z takes
    // back the replace, and again the typing; a find leaves the history as
    // it was, the steps to redo as well.
    void replaceThenFindAgain()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(bookfixture::settled(*w));
        QTextDocument *d = w->TextArea1->document();
        const QString loaded = w->editorText();
        w->doedittoggle();
        QTRY_VERIFY(w->TextArea1->hasFocus());
        setCaret(*w, int(loaded.indexOf("The cat")));
        QTest::keyClicks(w->TextArea1->shown(), "Then ");
        const QString before = w->editorText();
        QCOMPARE(before, QString(loaded).replace("The cat", "Then The cat"));
        const int typed = d->availableUndoSteps();

        const int first = int(before.indexOf("cat"));
        const int second = int(before.indexOf("Cat"));
        w->findbox->setText("cat");
        w->replacebox->setText("dog");
        QVERIFY(w->replacebutton->isEnabled());
        setCaret(*w, 0);
        w->dofind();
        QCOMPARE(w->TextArea1->textCursor().position(), first + 3);
        QCOMPARE(shownAt(*w, first).foreground().color(), kFound);
        QCOMPARE(d->availableUndoSteps(), typed);

        QVERIFY(w->_StuffReplaceandFindAgain_Action());
        QCOMPARE(w->editorText().mid(first, 4), QString("dog "));
        for (int i = first; i < first + 3; ++i) {
            QCOMPARE(shownAt(*w, i).foreground().color(), kReplaced);
            QVERIFY(!shownAt(*w, i).fontItalic());
        }
        QCOMPARE(w->TextArea1->textCursor().position(), first + 3);
        QCOMPARE(w->TextArea1->currentCharFormat().foreground().color(), kBlack);
        QCOMPARE(w->timerdofind->mode(), 1);
        QCOMPARE(w->timerconvert->mode(), 2);  // a change of characters
        const int replaced = d->availableUndoSteps();
        QVERIFY(replaced > typed);

        // A second later the next match is marked.
        QTRY_COMPARE_WITH_TIMEOUT(w->timerdofind->mode(), 0, testenv::kProgramBound);
        QCOMPARE(w->TextArea1->textCursor().position(), second + 3);
        QCOMPARE(shownAt(*w, second).foreground().color(), kFound);
        QTRY_COMPARE_WITH_TIMEOUT(w->windowTitle(), QString("2 occurrences found total."), testenv::kStateBound);
        QCOMPARE(d->availableUndoSteps(), replaced);

        // Ctrl+Z: the replaced word is back, the caret at it (not at the
        // book's start); again: the typing is gone.
        QTest::keyClick(w->TextArea1->shown(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->editorText(), before);
        const int caret = w->TextArea1->textCursor().position();
        QVERIFY2(caret >= first && caret <= first + 3, qPrintable(QString::number(caret)));
        QTest::keyClick(w->TextArea1->shown(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->editorText(), loaded);

        // A find now leaves the two steps to redo.
        const int undo = d->availableUndoSteps(), redo = d->availableRedoSteps();
        QVERIFY(d->isRedoAvailable());
        setCaret(*w, 0);
        w->dofind();
        QCOMPARE(shownAt(*w, first - 5).foreground().color(), kFound);
        QCOMPARE(d->availableUndoSteps(), undo);
        QCOMPARE(d->availableRedoSteps(), redo);
        d->redo();
        d->redo();
        QCOMPARE(w->editorText(), QString(before).replace(first, 3, "dog"));
    }

    void replaceWithoutTheMatchBeeps()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        const QString before = w->editorText();
        w->findbox->setText("cat");
        w->replacebox->setText("dog");
        setCaret(*w, before.indexOf("sat") + 3);
        Notifier::instance().clearLog();
        QVERIFY(w->_StuffReplaceandFindAgain_Action());
        QCOMPARE(Notifier::instance().beeps(), 1);
        QCOMPARE(w->editorText(), before);
        QCOMPARE(w->timerdofind->mode(), 1);

        // An empty find text: the replace text goes in at the caret.
        w->timerdofind->setMode(0);
        w->findbox->setText(QString());
        setCaret(*w, 3);
        w->doreplace();
        QCOMPARE(w->editorText(), before.left(3) + "dog" + before.mid(3));
    }

    void friendlyShowsTheControls()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        for (QWidget *c : std::initializer_list<QWidget *>{w->findbox, w->findbutton, w->replacebox, w->replacebutton}) {
            c->setVisible(false);
            c->setEnabled(false);
        }
        w->findbox->setText("find");
        QVERIFY(w->_stufffriendly_Action());
        for (QWidget *c : std::initializer_list<QWidget *>{w->findbox, w->findbutton, w->replacebox, w->replacebutton})
            QVERIFY(c->isVisible() && c->isEnabled());
        QTRY_VERIFY(w->findbox->hasFocus());
        QCOMPARE(w->findbox->selectedText(), QString("find"));
    }

    // Italic and bold in the editor: the markers are the text's change,
    // the style follows them, and each command is one undo step.
    void markingInTheEditor()
    {
        bookfixture::prepare(kBook);
        auto w = bookfixture::open();
        const QString before = w->editorText();
        const int mat = before.indexOf("mat.");
        setCaret(*w, mat + 1);
        w->doicecream();
        QCOMPARE(w->editorText(), before.left(mat) + "_mat._" + before.mid(mat + 4));
        QCOMPARE(w->TextArea1->textCursor().selectedText(), QString("_mat._"));
        for (int i = mat; i < mat + 6; ++i)
            QVERIFY(formatAt(*w, i).fontItalic());
        QVERIFY(!formatAt(*w, mat - 1).fontItalic());
        QCOMPARE(w->windowTitle(), "mat.\n<<<" + before.mid(mat + 5, 1995));
        QCOMPARE(w->timerconvert->mode(), 2);

        // Again, from the selection it left: style and markers go.
        w->doicecream();
        QCOMPARE(w->editorText(), before);
        QCOMPARE(w->TextArea1->textCursor().selectedText(), QString("mat."));
        QVERIFY(!formatAt(*w, mat).fontItalic());

        // Bold, then one undo.
        const int sat = before.indexOf("sat");
        setCaret(*w, sat + 2);
        w->dobaseball();
        QCOMPARE(w->editorText(), before.left(sat) + "*sat*" + before.mid(sat + 3));
        QVERIFY(formatAt(*w, sat + 1).fontWeight() > QFont::Normal);
        w->TextArea1->document()->undo();
        QCOMPARE(w->editorText(), before);
        QVERIFY(formatAt(*w, sat + 1).fontWeight() == QFont::Normal);

        // A word the editor shows bold without markers: Bold only takes the
        // style away, and that is no edit.
        w->timerconvert->setMode(0);
        w->ContentsChanged = false;
        QTextCursor c(w->TextArea1->document());
        c.setPosition(sat);
        c.setPosition(sat + 3, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.mergeCharFormat(bold);
        setCaret(*w, sat + 1);
        w->dobaseball();
        QCOMPARE(w->editorText(), before);
        QVERIFY(formatAt(*w, sat + 1).fontWeight() == QFont::Normal);
        QVERIFY(!isEdit(*w));

        // The caret at the start of a word (where Ctrl+Left leaves it):
        // that word is marked (it used to give only the title).
        setCaret(*w, sat);
        w->doicecream();
        QVERIFY(w->windowTitle().startsWith(" <<<sat on"));
        QCOMPARE(w->editorText(), QString(before).replace("cat sat on", "cat _sat_ on"));
    }
};

VAXO_TEST_MAIN(TstFindReplace)
#include "tst_findreplace.moc"
