// The centre column's views through the real window: a book page of over
// 3 MB in the html and raw views, the text view back; backtofile; the
// preview toggle over the PDF panel and into dark writing mode; the size
// toggle with its one layout pass.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "convert/bookpreview.h"
#include "kits/windowthread.h"
#include "qxm/titleprotocol.h"
#include "testenv.h"
#include "webtest.h"

#include <functional>

namespace {
const QString six(6, '\n');
const QString kBook = " My Book\n\nJane Doe" + six + "Chapter One\n\nSome text.\n";

// A book page of over 3 MB: numbered chunk buttons, chunk divs holding an
// entity and the author's own "<", a script.
QString largePage(int chunks)
{
    QString page = "<html><head><title>mytitle</title></head><body>";
    for (int k = 1; k <= chunks; ++k)
        page += QString("<button id=b%1 onclick=\"dochunk(%1)\">%1</button><div class=c%1><p>Paragraph %1, "
                        "&ldquo;quoted&rdquo;, with the author's own &lt;sign and words enough to fill a line or "
                        "two of the page.</p></div>")
                    .arg(k);
    return page + "<script>function dochunk(n){document.title=n;document.title='reset'}</script></body></html>";
}

QList<QWidget *> pdfPanel(Window1 &w)
{
    return {w.PDFView,     w.PDFThumbnailView, w.pdfrectangle, w.pdfgotohome,
            w.pdfgototoc, w.pdfgotoprev,      w.pdfgotonext,  w.pdfgotoslider};
}
}  // namespace

class TstViews : public QObject {
    Q_OBJECT

    // One window for all (a view's first page takes seconds), with the
    // background render handed over and the cross-check held back, so
    // nothing replaces ghall or the views' pages behind the tests.
    std::unique_ptr<Window1> m_window;

    Window1 *ready()
    {
        if (!m_window) {
            bookfixture::prepare(kBook);
            m_window = bookfixture::open();
            Window1 &w = *m_window;
            w.show();
            if (!QTest::qWaitForWindowExposed(&w, testenv::kProgramBound))
                return nullptr;
            const bool handed = QTest::qWaitFor([&] {
                return w.Thread2->pending() == 0 && !w.ghall().contains("background:yellow")
                       && w.HTMLViewer3->pageText() == w.ghall() && w.HTMLViewer2->pageText() == w.ghall();
            }, testenv::kProgramBound);
            w.timerghall->setMode(0);
            if (!handed || !webtest::waitLoaded(w.HTMLViewer2) || !webtest::waitLoaded(w.HTMLViewer3))
                return nullptr;
        }
        return m_window.get();
    }

private slots:
    void cleanupTestCase() { m_window.reset(); }

    void largePageInHtmlAndRawViews()
    {
        Window1 *w = ready();
        QVERIFY(w);
        const int chunks = 16000;
        w->session().preview().setPage(largePage(chunks).toUtf8());
        QVERIFY(w->ghall().toUtf8().size() > 3 * 1024 * 1024);
        w->showurl->setVisible(true);

        QVERIFY(w->_TabsHTML_Action());
        QCOMPARE(w->HTMLViewer3->pageText(), w->ghall());
        QVERIFY(!w->HTMLViewer3->isHidden());
        for (QWidget *c : {static_cast<QWidget *>(w->TextArea1), static_cast<QWidget *>(w->outputbutton),
                           static_cast<QWidget *>(w->savebutton), static_cast<QWidget *>(w->uploadbutton),
                           static_cast<QWidget *>(w->showurl), static_cast<QWidget *>(w->lbc)})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        QVERIFY(!w->HTMLViewer1->isHidden() && !w->HTMLViewer2->isHidden() && !w->rawbutton->isHidden());
        QVERIFY(webtest::waitLoaded(w->HTMLViewer3, testenv::kLargePageBound));
        QVERIFY(webtest::evaluate(w->HTMLViewer3, "document.body.children.length").toInt() > 0);
        QCOMPARE(webtest::evaluate(w->HTMLViewer3, "document.querySelectorAll('div').length").toInt(), chunks);

        // The raw view: the same page as text; no element of it works.
        w->rawbutton->setEnabled(true);
        w->rawbutton->click();
        QVERIFY(!w->HTMLViewer3->isHidden());
        QVERIFY(w->TextArea1->isHidden());
        QVERIFY(webtest::waitLoaded(w->HTMLViewer3, testenv::kLargePageBound));
        // What the reader sees is the page's source, every character of it,
        // its script set apart by three line ends on each side.
        QString source = w->ghall();
        source.replace("&ldquo;", QString(QChar(0x201c))).replace("&rdquo;", QString(QChar(0x201d)));
        source.replace("&lt;", "<").replace("<script>", "\n\n\n<script>").replace("</script>", "</script>\n\n\n");
        QCOMPARE(webtest::evaluate(w->HTMLViewer3, "document.body.textContent").toString(), source);
        QVERIFY(webtest::evaluate(w->HTMLViewer3, "document.body.children.length").toInt() > 0);
        QCOMPARE(webtest::evaluate(w->HTMLViewer3, "document.querySelectorAll('div,button,script,p').length").toInt(),
                 0);
        QVERIFY(webtest::evaluate(w->HTMLViewer3,
                                  "document.body.textContent.indexOf('<div class=c1><p>Paragraph 1, \\u201cquoted') >= 0")
                    .toBool());
        QVERIFY(webtest::evaluate(w->HTMLViewer3, "document.body.textContent.indexOf('own <sign') >= 0").toBool());

        // The text view: the editor and its buttons back; the upload link
        // stays as the html view left it.
        QVERIFY(w->_TabsText_Action());
        QVERIFY(!w->TextArea1->isHidden() && !w->savebutton->isHidden() && !w->uploadbutton->isHidden());
        QVERIFY(w->HTMLViewer3->isHidden());
        QVERIFY(w->showurl->isHidden());
    }

    // What each view command leaves shown, hidden or untouched in the
    // window: each command runs once with every control below shown and
    // once with every one hidden.
    void viewCommandsShowAndHide()
    {
        Window1 *w = ready();
        QVERIFY(w);
        w->session().preview().setPage("<html><body><p>A small page.</p></body></html>");
        const struct {
            const char *control;
            const char *text, *html, *raw;
        } rows[] = {
            {"lbc", "hidden", "hidden", "hidden"},
            {"backtofile", "hidden", "hidden", "hidden"},
            {"bookshelf", "hidden", "hidden", "hidden"},
            {"bookonshelf", "hidden", "hidden", "hidden"},
            {"TextArea1", "shown", "hidden", "hidden"},
            {"savebutton", "shown", "hidden", "hidden"},
            {"showurl", "hidden", "hidden", "hidden"},  // no upload link yet: "Vu-Up" stays hidden
            {"HTMLViewer3", "hidden", "shown", "shown"},
            {"HTMLViewer1", "shown", "shown", "shown"},
            {"Listbox1", "hidden", "hidden", "hidden"},
            {"fivetabs5", "hidden", "hidden", "hidden"},  // no chapter of this book is tab 5
            {"rawbutton", "shown", "shown", "shown"},
            {"lbsort", "kept", "kept", "kept"},
            {"PDFView", "kept", "kept", "kept"},
        };
        const auto controls = [&](const char *name) {
            const QList<QWidget *> found = w->findChildren<QWidget *>(QString::fromLatin1(name));
            if (found.isEmpty())
                qWarning("no control %s", name);
            return found;
        };
        const std::function<bool()> commands[] = {[&] { return w->_TabsText_Action(); },
                                                  [&] { return w->_TabsHTML_Action(); },
                                                  [&] { return w->_Tabsraw_Action(); }};
        const char *names[] = {"text", "html", "raw"};
        QList<QPair<QWidget *, bool>> kept;  // put back for the tests after this one
        for (const auto &r : rows) {
            for (QWidget *c : controls(r.control))
                kept.append({c, !c->isHidden()});
        }
        for (int view = 0; view < 3; ++view) {
            for (const bool before : {true, false}) {
                for (const auto &r : rows) {
                    for (QWidget *c : controls(r.control))
                        c->setVisible(before);
                }
                QVERIFY(commands[view]());
                for (const auto &r : rows) {
                    const QString expected = view == 0 ? r.text : view == 1 ? r.html : r.raw;
                    for (QWidget *c : controls(r.control)) {
                        const bool shown = !c->isHidden();
                        const bool ok = expected == "kept" ? shown == before : shown == (expected == "shown");
                        QVERIFY2(ok, qPrintable(QString("%1 after the %2 view: %3 (was %4)")
                                                    .arg(r.control, names[view], shown ? "shown" : "hidden",
                                                         before ? "shown" : "hidden")));
                    }
                }
            }
        }
        for (const auto &[c, shown] : kept)
            c->setVisible(shown);
    }

    // The html command starts the viewer at the page's top, also when the
    // viewer showed the same page further down before.
    void htmlCommandStartsAtTheTop()
    {
        Window1 *w = ready();
        QVERIFY(w);
        QString page = "<html><body>";
        for (int k = 1; k <= 400; ++k)
            page += QString("<button id=button%1>%1</button><div><p>Paragraph %1</p></div>").arg(k);
        w->session().preview().setPage((page + "</body></html>").toUtf8());

        QVERIFY(w->_TabsHTML_Action());
        QVERIFY2(QTest::qWaitFor([&] { return w->HTMLViewer3->isLoaded(); }, testenv::kProgramBound), "the html view's load");
        webtest::evaluate(w->HTMLViewer3, "document.getElementById('button200').scrollIntoView()");
        QVERIFY2(QTest::qWaitFor([&] { return w->HTMLViewer3->placeId() == "button200"; }, testenv::kProgramBound),
                 "the viewer's place noted further down");

        QVERIFY(w->_TabsText_Action());
        QVERIFY(w->_TabsHTML_Action());
        QVERIFY2(QTest::qWaitFor([&] { return w->HTMLViewer3->isLoaded(); }, testenv::kProgramBound), "the html view's load");
        QCOMPARE(webtest::evaluate(w->HTMLViewer3, "window.scrollY").toInt(), 0);
        QVERIFY(w->_TabsText_Action());
    }

    void backToFile()
    {
        Window1 *w = ready();
        QVERIFY(w);
        w->bookshelf->setVisible(true);
        w->backtofile->setVisible(true);
        w->bookonshelf[33]->setVisible(true);
        w->TextArea1->setVisible(false);
        w->fivetabs2->setVisible(false);
        w->lbc->setVisible(true);
        w->backtofile_Action(w->backtofile);
        QVERIFY(w->bookshelf->isHidden() && w->backtofile->isHidden() && w->bookonshelf[33]->isHidden());
        QVERIFY(!w->TextArea1->isHidden() && !w->chaptermenu->isHidden());
        QVERIFY(w->fivetabs2->isHidden());  // no tab chapter 2: its button stays hidden
        QVERIFY(!w->lbc->isHidden());  // not touched
        w->lbc->setVisible(false);
    }

    // The size button: the fixed size ("v"), then the start-up size ("^");
    // each click lays the window out once (the width change only counts).
    void sizeToggle()
    {
        Window1 *w = ready();
        QVERIFY(w);
        const QSize full = w->startupSize();
        const int skipped = w->gskipnumber;
        w->airbutton_Action(w->airbutton);
        QCOMPARE(QSize(w->Width(), w->Height()), QSize(1347, 747));
        QCOMPARE(w->airbutton->caption(), QString("v"));
        QCOMPARE(w->gskipnumber, skipped + 1);
        QCOMPARE(w->fivetabs1->y(), 747 - 30);
        w->airbutton_Action(w->airbutton);
        QCOMPARE(QSize(w->Width(), w->Height()), full);
        QCOMPARE(w->airbutton->caption(), QString("^"));
        QCOMPARE(w->gskipnumber, skipped + 2);
        QCOMPARE(w->fivetabs1->y(), full.height() - 30);
    }

    // The preview button over a shown PDF panel hides its eight controls;
    // closing and opening the preview leaves the colours while the left
    // panel is open, and turns the window dark once it is closed.
    void previewToggle()
    {
        Window1 *w = ready();
        QVERIFY(w);
        const QColor back = controls::backColor(w->content());
        for (QWidget *c : pdfPanel(*w))
            c->setVisible(true);
        w->gh1black = 0;
        w->previewbutton->setCaption("X");

        w->previewbutton_Action(w->previewbutton);
        for (QWidget *c : pdfPanel(*w))
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        QCOMPARE(w->previewbutton->caption(), QString("O"));
        QCOMPARE(w->gh2black, 1);
        QCOMPARE(w->HTMLViewer2->pageText(), titles::blackPage());
        QVERIFY(!w->HTMLViewer2->isHidden() && w->HTMLViewer2->isEnabled());
        QCOMPARE(controls::backColor(w->content()), back);

        w->previewbutton_Action(w->previewbutton);
        QCOMPARE(w->previewbutton->caption(), QString("X"));
        QCOMPARE(w->gh2black, 0);
        QCOMPARE(w->HTMLViewer2->pageText(), w->ghall());
        QCOMPARE(controls::backColor(w->content()), back);

        w->gh1black = 1;
        w->previewbutton_Action(w->previewbutton);
        QCOMPARE(controls::backColor(w->content()), QColor(0, 0, 0));
        QCOMPARE(controls::textColor(w->fivetabs3), QColor(0x80, 0x80, 0x80));
        w->previewbutton_Action(w->previewbutton);
        QCOMPARE(w->HTMLViewer2->pageText(), w->ghall());
        QCOMPARE(controls::backColor(w->content()), QColor(0, 0, 0));
    }
};

VAXO_TEST_MAIN(TstViews)
#include "tst_views.moc"
