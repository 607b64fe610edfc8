// The mind-meld in the real window (offscreen, real web views): a triple
// click in the editor scrolls the previews to the caret's chunk; the
// contextual menu and its commands.

#include "bookfixture.h"
#include "previewfixture.h"
#include "testenv.h"
#include "webtest.h"

#include <QMenu>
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
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(elementTop(view, QString("button%1").arg(k + 1))) < 2, 10000);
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
        QCOMPARE(w->gallorone, QString("one"));
        c = QTextCursor(w->TextArea1->document());
        c.setPosition(0);
        c.setPosition(3, QTextCursor::KeepAnchor);
        w->TextArea1->setTextCursor(c);
        QMenu again;
        QVERIFY(w->TextArea1_ConstructContextualMenu(w->TextArea1, &again, 0, 0));
        QCOMPARE(again.actions().last()->text(), QString("Show All Chapters Instead"));
    }

    // With the PDF view shown, the mind-meld gives it the preview's place.
    void pdfViewTakesThePreviewsPlace()
    {
        bookfixture::prepare(previewfixture::longBook());
        auto w = bookfixture::open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->PDFView->setVisible(true);
        QVERIFY(w->_stuffmindmeld_Action());
        QVERIFY(w->HTMLViewer2->isHidden());
    }
};

VAXO_TEST_MAIN(TstMindmeld)
#include "tst_mindmeld.moc"
