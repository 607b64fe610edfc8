// The previews keep their place across reloads (the conversion's page, the
// render's hand-over, the cross-check's reload, a css tint), and the css
// tints themselves; real web views, offscreen.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "previewfixture.h"
#include "testenv.h"
#include "webtest.h"
#include "window/mainmenubar.h"

#include <QAction>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

namespace {
using previewfixture::elementTop;

// The chunk that holds text position `at`: one more than the paragraph
// breaks (two line ends each) before it.
int chunkAt(const QString &text, int at)
{
    return int(text.left(at).split("\n\n").size());
}

QString paragraphColour(HtmlView *view)
{
    return webtest::evaluate(view, "getComputedStyle(document.querySelector('#chunk20 p')).color").toString();
}

QStringList cssCaptions()
{
    QStringList out;
    for (const char *name : {"Editcss1", "Editcss2", "Editcss3"})
        out << MainMenuBar::instance()->actionNamed(name)->text();
    return out;
}
}  // namespace

class TstPreviewPlace : public QObject {
    Q_OBJECT
private slots:
    // An edit in chapter 5: once the conversion, the render's page and the
    // cross-check's reload are in, the preview still shows the edited
    // paragraph, not the title page.
    void editInChapter5KeepsItsParagraph()
    {
        auto w = previewfixture::openLoaded(previewfixture::longBook());
        QVERIFY(w);

        const QString text = w->editorText();
        const int at = text.indexOf("Paragraph 4 of chapter 5") + 9;
        const int chunk = chunkAt(text, at);
        QVERIFY(elementTop(w->HTMLViewer2, QString("button%1").arg(chunk)) > 100);

        QSignalSpy crossChecks(w->timerghall, &ModeTimer::action);
        QTextCursor c(w->TextArea1->document());
        c.setPosition(at);
        c.insertText(" EDITED");
        w->TextArea1->setTextCursor(c);
        QCOMPARE(w->timerconvert->mode(), 2);

        QVERIFY(crossChecks.wait(testenv::kProgramBound));
        QVERIFY(webtest::waitLoaded(w->HTMLViewer2));
        QCOMPARE(w->HTMLViewer2->pageText(), w->ghall());
        QVERIFY(w->ghall().contains("EDITED"));
        const QString button = QString("button%1").arg(chunk);
        // Where the view stands when it is not there: the chunk's top, and
        // the place it keeps for its reloads.
        const auto where = [&] {
            return QString("%1 at %2 px; the place kept: %3 + %4 px")
                .arg(button)
                .arg(elementTop(w->HTMLViewer2, button))
                .arg(w->HTMLViewer2->placeId())
                .arg(w->HTMLViewer2->placeOffset());
        };
        // Waited for by the clock: each look asks the page, which takes a
        // while on a busy machine.
        QVERIFY2(QTest::qWaitFor([&] { return qAbs(elementTop(w->HTMLViewer2, button)) < 2; }, testenv::kProgramBound),
                 qPrintable(where()));
        QVERIFY(webtest::evaluate(w->HTMLViewer2, QString("document.getElementById('chunk%1').innerText").arg(chunk))
                    .toString()
                    .contains("Paragraph EDITED 4 of chapter 5"));
        QCOMPARE(webtest::evaluate(w->HTMLViewer2, "window.scrollY > 0").toBool(), true);
    }

    // One chapter shown keeps the previews where they were: at chapter 3,
    // after the three steps that took them there, also once the pause in
    // typing that the way in arms has come and gone quiet (it scrolls
    // nothing).
    void oneChapterKeepsThePreviewsPlace()
    {
        auto w = previewfixture::openLoaded(previewfixture::longBook());
        QVERIFY(w);
        const auto scrolled = [&] { return webtest::evaluate(w->HTMLViewer2, "window.scrollY").toDouble(); };
        for (int i = 0; i < 3; ++i)
            w->donoodle();
        QCOMPARE(w->chaptermenu->caption(), QString("Chapter 3"));
        QVERIFY(QTest::qWaitFor([&] { return qAbs(elementTop(w->HTMLViewer2, "chapter_3")) < 2; }, testenv::kProgramBound));
        const double y = scrolled();
        QVERIFY(y > 100);

        QSignalSpy ticks(w->timerconvert, &ModeTimer::action);
        QVERIFY(w->_StuffShowOneChapter_Action());
        QVERIFY(bookfixture::switched(*w));
        QVERIFY2(w->TextArea1->text().contains("Chapter 3"), qPrintable(w->TextArea1->text().left(40)));
        QVERIFY(ticks.wait(testenv::kProgramBound));
        QCOMPARE(w->timerconvert->mode(), 0);
        QCOMPARE(w->timermindmeld->mode(), 0);
        QCOMPARE(scrolled(), y);
        QVERIFY(qAbs(elementTop(w->HTMLViewer2, "chapter_3")) < 2);
    }

    // The reader's own scroll survives a reload; the tints colour the
    // paragraphs, their captions mark the tint chosen last, and the page
    // keeps the book's text.
    void tintsKeepThePlaceAndTheText()
    {
        // A paragraph of the book holds the page's closing tags as text.
        QString book = previewfixture::longBook();
        book.replace("Paragraph 2 of chapter 2", "He wrote </body> and </html> in his notes. Paragraph 2 of chapter 2");
        auto w = previewfixture::openLoaded(book);
        QVERIFY(w);

        webtest::evaluate(w->HTMLViewer2, "window.scrollTo(0, document.getElementById('button30')"
                                          ".getBoundingClientRect().top + window.scrollY + 10)");
        QTRY_COMPARE(w->HTMLViewer2->placeId(), QString("button30"));
        const double offset = w->HTMLViewer2->placeOffset();
        QVERIFY(offset > 5);

        const struct {
            int tint;  // 0: "Remove Added .css"
            QStringList captions;
            QString colour;
        } steps[] = {
            {1, {"css1 active", "css2", "css3"}, "rgb(255, 0, 0)"},
            {2, {"css1", "css2 active", "css3"}, "rgb(128, 128, 128)"},
            {3, {"css1", "css2", "css3 active"}, "rgb(0, 0, 255)"},
            {0, {"css1", "css2", "css3"}, "rgb(0, 0, 0)"},
        };
        const QString styles[] = {"<style>p {color:black} #chunk10 {color:black}</style>",
                                  "<style>p {color:red} #chunk10 {color:red}</style>",
                                  "<style>p {color:gray} #chunk10 {color:gray}</style>",
                                  "<style>p {color:blue} #chunk10 {color:blue}</style>"};
        for (const auto &s : steps) {
            const QString before = w->ghall();
            switch (s.tint) {
            case 1:
                QVERIFY(w->_Editcss1_Action());
                break;
            case 2:
                QVERIFY(w->_Editcss2_Action());
                break;
            case 3:
                QVERIFY(w->_Editcss3_Action());
                break;
            default:
                QVERIFY(w->_EditRemoveAddedcss_Action());
                break;
            }
            QCOMPARE(cssCaptions(), s.captions);
            // The page gains the tint's style element at its end; a tint
            // (not the black one) takes out the page's next closing tags,
            // so the element stands inside the document.
            // The page's tail holds two pairs: the first two tints take one
            // each, the third finds none (the author's own tags are text).
            QString expected = before;
            for (const QString tag : {"</body>", "</html>"}) {
                const qsizetype at = expected.indexOf(tag, 0, Qt::CaseInsensitive);
                QCOMPARE(at >= 0, s.tint == 1 || s.tint == 2);
                if (at >= 0)
                    expected.remove(at, tag.size());
            }
            QCOMPARE(w->ghall(), expected + styles[s.tint]);
            for (HtmlView *view : {w->HTMLViewer2, w->HTMLViewer3}) {
                QCOMPARE(view->pageText(), w->ghall());
                QVERIFY(webtest::waitLoaded(view));
                QTRY_COMPARE(paragraphColour(view), s.colour);
            }
            QTRY_VERIFY(qAbs(elementTop(w->HTMLViewer2, "button30") + offset) < 1);
            QVERIFY(webtest::evaluate(w->HTMLViewer2, "document.body.innerText")
                        .toString()
                        .contains("He wrote </body> and </html> in his notes."));
        }
        QCOMPARE(w->ghall().count("<style>p {color:"), 4);
        QCOMPARE(w->ghall().count("</body>"), 0);
    }
};

VAXO_TEST_MAIN(TstPreviewPlace)
#include "tst_previewplace.moc"
