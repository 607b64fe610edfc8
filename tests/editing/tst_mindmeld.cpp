// The mind-meld in the real window (offscreen, real web views): a triple
// click in the editor scrolls the previews to the caret's chunk; the
// contextual menu and its commands.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "previewfixture.h"
#include "testenv.h"
#include "webtest.h"

#include "kits/places.h"
#include "qxm/blocktable.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

namespace {
const QString six(6, '\n');

using previewfixture::elementTop;

// One press and release of the left button at point p of the editor's
// viewport, through the window system (so Qt makes double clicks).
void clickAt(Window1 &w, const QPoint &p)
{
    QWidget *viewport = w.TextArea1->viewport();
    const QPoint at = viewport->mapTo(&w, p);
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, at);
}
}  // namespace

class TstMindmeld : public QObject {
    Q_OBJECT
private slots:
    void tripleClickScrollsThePreviews()
    {
        auto w = previewfixture::openLoaded(previewfixture::longBook());
        QVERIFY(w);

        // A paragraph of chapter 4, scrolled into the editor's view.
        const QString text = w->editorText();
        const int at = text.indexOf("Paragraph 3 of chapter 4") + 5;
        // Its chunk: the paragraph breaks before it, two line ends each.
        const int k = int(text.left(at).split("\n\n").size()) - 1;
        QTextCursor c(w->TextArea1->document());
        c.setPosition(at);
        w->TextArea1->setTextCursor(c);
        w->TextArea1->ensureCursorVisible();
        const QPoint p = w->TextArea1->cursorRect(c).center();
        QVERIFY(elementTop(w->HTMLViewer2, QString("button%1").arg(k + 1)) > 50);

        clickAt(*w, p);
        clickAt(*w, p);  // comes as a double click
        QVERIFY(w->glast1taclick > 0);
        clickAt(*w, p);
        // The third mouse-down ran the mind-meld once and cleared the two
        // older times.
        QCOMPARE(w->glast1taclick, 0.0);
        QCOMPARE(w->glast2taclick, 0.0);
        QVERIFY(w->gthistaclick > 0);

        for (HtmlView *view : {w->HTMLViewer2, w->HTMLViewer3})
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(elementTop(view, QString("button%1").arg(k + 1))) < 2, testenv::kProgramBound);
        QCOMPARE(w->HTMLViewer2->placeId(), QString("button%1").arg(k + 1));
        // No PDF shown: the preview stays.
        QVERIFY(w->HTMLViewer2->isVisible());
    }

    void contextualMenu()
    {
        bookfixture::prepare(" B\n\nA" + six + "Ideas-tab\n\nSome words here." + six + "Notes-tab\n\nx\n");
        auto w = bookfixture::open();
        QMenu none;
        QVERIFY(!w->TextArea1_ConstructContextualMenu(w->TextArea1, &none, 0, 0));
        QVERIFY(none.isEmpty());

        const QString text = w->editorText();
        const int words = text.indexOf("words");
        QTextCursor c(w->TextArea1->document());
        c.setPosition(words);
        c.setPosition(words + 5, QTextCursor::KeepAnchor);
        w->TextArea1->setTextCursor(c);
        QMenu menu;
        QVERIFY(w->TextArea1_ConstructContextualMenu(w->TextArea1, &menu, 0, 0));
        QStringList captions;
        for (QAction *a : menu.actions())
            captions << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(captions, (QStringList{"Mindmeld", "-", "Italic", "Bold", "-", "Drop to Ideas Tab",
                                        "Drop to Notes Tab", "Drop to  Tab", "Drop to  Tab", "Drop to  Tab", "-",
                                        "Show One Chapter Instead"}));
        for (QAction *a : menu.actions())
            QVERIFY(a->isEnabled());

        // Bold from the menu marks the selection.
        QVERIFY(w->TextArea1_ContextualMenuAction(w->TextArea1, menu.actions().at(3)));
        QCOMPARE(w->editorText(), text.left(words) + "*words*" + text.mid(words + 5));
        QVERIFY(w->TextArea1_ContextualMenuAction(w->TextArea1, nullptr));

        // One-chapter mode offers the way back.
        QVERIFY(w->TextArea1_ContextualMenuAction(w->TextArea1, menu.actions().last()));
        QVERIFY(bookfixture::switched(*w));
        QCOMPARE(w->chapterView().gallorone(), QString("one"));
        c = QTextCursor(w->TextArea1->document());
        c.setPosition(0);
        c.setPosition(3, QTextCursor::KeepAnchor);
        w->TextArea1->setTextCursor(c);
        QMenu again;
        QVERIFY(w->TextArea1_ConstructContextualMenu(w->TextArea1, &again, 0, 0));
        QCOMPARE(again.actions().last()->text(), QString("Show All Chapters Instead"));
    }

    // With the PDF view shown the mind-meld turns it to the page on which
    // the caret's paragraph ended (past the table: the last typeset row's
    // page), and the editor that held the focus has it again.
    void pdfViewTurnsToTheParagraphsPage()
    {
        const QString book = " B\n\nA" + six + "Chapter 1\n\nOne.\n\nTwo.\n\nThree." + six + "Chapter 2\n\nFour.\n";
        bookfixture::prepare(book);
        auto w = bookfixture::open();
        w->resize(1300, 900);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));

        // A five-page PDF of the last run, loaded as after a typesetting.
        w->gdafilename = "vaxo--24-05-06--10-11-12";
        const QString pdf = Places::desktop().nativePath() + "/howto-pdf/" + w->gdafilename + ".pdf";
        QDir().mkpath(QFileInfo(pdf).path());
        {
            QPdfWriter writer(pdf);
            QPainter p(&writer);
            for (int k = 1; k < 5; ++k)
                writer.newPage();
        }
        w->timergoload->setMode(2);
        QTRY_VERIFY(w->PDFView->document() && w->PDFView->document()->pageCount() == 5);
        QVERIFY(w->HTMLViewer2->isHidden());

        // The page record: row 8 ended on page 2, the last typeset row on
        // page 4, the rest on page 1; the trailing row was not typeset.
        BlockTable *table = w->blockTable();
        for (int r = 1; r < table->lastIndex(); ++r)
            table->setCell(r, Window1::glbclink5, "1");
        table->setCell(8, Window1::glbclink5, "2");
        table->setCell(table->lastIndex() - 1, Window1::glbclink5, "4");

        w->doedittoggle();
        QTRY_VERIFY(w->TextArea1->hasFocus());
        const QString text = w->editorText();
        auto meldAt = [&](int position) {
            QTextCursor c(w->TextArea1->document());
            c.setPosition(position);
            w->TextArea1->setTextCursor(c);
            QVERIFY(w->_stuffmindmeld_Action());
        };
        meldAt(text.indexOf("Three"));  // chunk 8: the page of row 8
        QCOMPARE(w->PDFView->pageNavigator()->currentPage(), 2 - 1);
        QTRY_VERIFY(w->TextArea1->hasFocus());

        // Paragraphs typed after the last typesetting: the last typeset row.
        bookfixture::typeAtEnd(*w, "\n\nFive.\n\nSix.\n\nSeven.\n\nEight.\n\nNine.");
        meldAt(w->editorText().size());
        QCOMPARE(w->PDFView->pageNavigator()->currentPage(), 4 - 1);
        QVERIFY(w->HTMLViewer2->isHidden());
        QTRY_VERIFY(w->TextArea1->hasFocus());
    }
};

VAXO_TEST_MAIN(TstMindmeld)
#include "tst_mindmeld.moc"
