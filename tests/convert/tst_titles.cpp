// The title protocol: the messages as the window reads them, and end to
// end with real views: chunk jumps, the fade buttons, external links, the
// left panel's pages, dark writing mode and the hidden debug buttons.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "dialogs/externallinkdialog.h"
#include "kits/notifier.h"
#include "kits/windowthread.h"
#include "qxm/titleprotocol.h"
#include "testenv.h"
#include "webtest.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWebEnginePage>

#include <limits>

namespace {
const QString six(6, '\n');
const QString external = QStringLiteral(" external link cancelled -- get back to writing");

// A book whose blocks are one line each, block k ("Block k") on editor
// line 2(k - 1), with a chapter heading and a link.
QString jumpBook()
{
    QString book = " Jumps\n\nBy Someone" + six + "Chapter Two";
    for (int k = 6; k <= 90; ++k)
        book += QString("\n\nBlock %1").arg(k);
    return book + "\n\nsee http://example.invalid/page\n";
}

// The editor's line at its top edge (the book's lines do not wrap).
int topLine(Window1 &w)
{
    return w.TextArea1->cursorForPosition(QPoint(4, 2)).blockNumber();
}

using webtest::click;

// Clicks and waits for the click's last message.
void clickAndWait(HtmlView *view, const QString &selector, int messages)
{
    QSignalSpy spy(view, &HtmlView::titleMessage);
    click(view, selector);
    QVERIFY(QTest::qWaitFor([&] { return spy.size() >= messages; }, testenv::kProgramBound));
    QTest::qWait(50);
}

// A window on the book whose render has been handed to both previews (the
// cross-check held back, so the pages stay), the centre preview shown.
std::unique_ptr<Window1> openReady(const QString &book)
{
    bookfixture::prepare(book);
    auto w = bookfixture::open();
    w->resize(1200, 900);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound))
        return nullptr;
    const bool handed = QTest::qWaitFor([&] {
        return w->Thread2->pending() == 0 && !w->ghall().contains("background:yellow")
               && w->HTMLViewer3->pageText() == w->ghall() && w->HTMLViewer2->pageText() == w->ghall();
    }, testenv::kProgramBound);
    w->timerghall->setMode(0);
    if (!handed || !webtest::waitLoaded(w->HTMLViewer2) || !webtest::waitLoaded(w->HTMLViewer3))
        return nullptr;
    return w;
}

// The left panel's two kinds of page, with the scripts their builders give
// them: the chapter links page and a tab page.
QString chapterLinksPage()
{
    return "<body style=background:cornsilk><button id=closer style=float:right onclick=\"docloser()\">x</button>"
           "<p><a id=s0 href=\"#0\">Chapter A</a></p><p><a id=s1 href=\"#1\">Chapter B</a></p>"
           "<p><a id=s2 href=\"#2\">Chapter C</a></p><p><a id=out href=\"http://example.invalid/x\">out</a></p>"
           "<p id=empty style=height:200px>&nbsp;</p></body>"
           "<script>function docloser(){document.title='do-closer';document.title='reset'}</script>"
           "<script>document.onclick = function (e){document.title='.';document.title='reset';e = e || window.event;"
           "var element=e.target || e.srcElement;if (element.tagName == 'A') {var wherego=element.href;"
           "var wherefound=wherego.indexOf('#');if (wherefound > 1){document.title='internal link '+wherego;"
           "document.title='reset';return true}document.title=wherego+' external link cancelled -- get back to "
           "writing';document.title='reset';return false;}else {return true;}}</script>";
}

QString tabPage(int n)
{
    return QString("<body style=background:lightblue><button id=go style=float:right onclick=\"gototab(%1)\">&gt;"
                   "</button><button id=closer style=float:right onclick=\"docloser()\">x</button>"
                   "<textarea>tab text</textarea>"
                   "<script>function docloser(){document.title='do-closer';document.title='reset'}</script>"
                   "<script>function gototab(whichtab){document.title='go-to-tab-%1';document.title='reset'}</script>")
        .arg(n);
}

void loadLeftPanel(Window1 &w, const QString &page)
{
    w.HTMLViewer1->loadPage(page);
    QVERIFY(webtest::waitLoaded(w.HTMLViewer1));
    QTest::qWait(100);
}
}  // namespace

class TstTitles : public QObject {
    Q_OBJECT

    // One window for the tests of real views (a view's first page takes
    // seconds to load); each test gets it with the book page in both
    // previews and the centre preview hidden.
    std::unique_ptr<Window1> m_window;

    Window1 *ready()
    {
        if (!m_window)
            m_window = openReady(jumpBook());
        if (!m_window)
            return nullptr;
        Window1 &w = *m_window;
        w.HTMLViewer3->setVisible(false);
        for (HtmlView *v : {w.HTMLViewer2, w.HTMLViewer3}) {
            if (v->pageText() != w.ghall())
                v->loadPage(w.ghall());
            if (!webtest::waitLoaded(v))
                return nullptr;
        }
        w.gh1black = 0;
        w.gh2black = 0;
        w.previewbutton->setCaption("X");
        w.gexternalurl.clear();
        Notifier::instance().clearLog();
        return &w;
    }

private slots:
    void cleanupTestCase() { m_window.reset(); }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("number");
        QTest::newRow("chunk") << "17" << 17;
        QTest::newRow("digits then text") << "12abc" << 12;
        QTest::newRow("blanks first") << "  7" << 7;
        QTest::newRow("neutral") << "reset" << 0;
        QTest::newRow("dot") << "." << 0;
        QTest::newRow("page title") << "mytitle" << 0;
        QTest::newRow("sign") << "-3" << -3;
        QTest::newRow("too large") << "99999999999999" << std::numeric_limits<int>::max();
    }
    void leadingNumber()
    {
        QFETCH(QString, title);
        QFETCH(int, number);
        QCOMPARE(titles::leadingNumber(title), number);
    }

    void leftPanelMessage_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("closer");
        QTest::addColumn<bool>("goToTab");
        QTest::addColumn<int>("tab");
        QTest::newRow("reset") << "reset" << false << "" << 0 << false << false << 0;
        QTest::newRow("RESET") << "RESET" << false << "" << 0 << false << false << 0;
        QTest::newRow("click") << "." << true << ".>>>." << 1 << false << false << 0;
        QTest::newRow("section link") << "internal link file:///p.html#7" << true
                                      << "internal link file:///p.html#7>>>7" << 8 << false << false << 0;
        QTest::newRow("closer") << "do-closer" << true << "do-closer>>>do-closer" << 1 << true << false << 0;
        QTest::newRow("closer in capitals") << "DO-CLOSER" << true << "DO-CLOSER>>>DO-CLOSER" << 1 << true << false
                                            << 0;
        QTest::newRow("tab 3") << "go-to-tab-3" << true << "go-to-tab-3>>>go-to-tab-3" << 1 << false << true << 3;
        QTest::newRow("tab 7") << "go-to-tab-7" << true << "go-to-tab-7>>>go-to-tab-7" << 1 << false << true << 0;
        QTest::newRow("external link") << "http://a.invalid/" + external << true
                                       << "http://a.invalid/" + external + ">>>http://a.invalid/" + external << 1
                                       << false << false << 0;
    }
    void leftPanelMessage()
    {
        QFETCH(QString, title);
        const titles::LeftPanelMessage m = titles::leftPanelMessage(title);
        QTEST(m.select, "select");
        QTEST(m.status, "status");
        QTEST(m.row, "row");
        QTEST(m.closer, "closer");
        QTEST(m.goToTab, "goToTab");
        QTEST(m.tab, "tab");
    }

    void previewMessage_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("chunk");
        using M = titles::PreviewMessage;
        QTest::newRow("fade") << "9999" << int(M::Fade) << 0;
        QTest::newRow("19999") << "19999" << int(M::Fade) << 0;
        QTest::newRow("29999") << "29999" << int(M::Fade) << 0;
        QTest::newRow("external with 9999") << "http://a.invalid/9999" + external << int(M::Fade) << 0;
        QTest::newRow("external") << "http://a.invalid/x" + external << int(M::ExternalLink) << 0;
        QTest::newRow("EXTERNAL") << "http://a.invalid/x EXTERNAL LINK cancelled" << int(M::ExternalLink) << 0;
        QTest::newRow("internal") << "internal link" << int(M::Nothing) << 0;
        QTest::newRow("chunk") << "42" << int(M::ChunkJump) << 42;
        QTest::newRow("saved title") << "mytitle" << int(M::Nothing) << 0;
        QTest::newRow("reset reset") << "reset reset" << int(M::Nothing) << 0;
        QTest::newRow("dot") << "." << int(M::Nothing) << 0;
    }
    void previewMessage()
    {
        QFETCH(QString, title);
        const titles::PreviewMessage m = titles::previewMessage(title);
        QTEST(int(m.action), "action");
        QTEST(m.chunk, "chunk");
    }

    void chunkJumpPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("position");
        QTest::newRow("chunk 1") << " T\n\nA\n\nB" << 1 << 0;
        QTest::newRow("chunk 2: the title trimmed") << " Title\n\nA\n\nB" << 2 << 5;
        QTest::newRow("chunk 3") << " Title\n\nA\n\nB" << 3 << 8;
        QTest::newRow("last piece") << " Title\n\nA\n\nB" << 4 << 11;
        QTest::newRow("beyond the text") << " Title\n\nA\n\nB" << 5 << -1;
        QTest::newRow("far beyond") << " Title\n\nA" << 1000 << -1;
        QTest::newRow("chapter break") << " T\n\nA\n\n\n\n\n\nB" << 4 << 4;
        QTest::newRow("line ends first") << "\n\n\n\n T\n\nA" << 4 << 1;
    }
    void chunkJumpPosition()
    {
        QFETCH(QString, text);
        QFETCH(int, chunk);
        QTEST(titles::chunkJumpPosition(text, "\n", chunk), "position");
    }

    void debugAnchorId_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("id");
        QTest::newRow("title") << "  Chapter Two " << "chapter_two";
        QTest::newRow("toggle row") << "----- show one chapter instead -----" << "-----_show_one_chapter_instead_-----";
        QTest::newRow("two dashes") << "A &MDASH; B &mdash; C" << "a_--_b_&mdash;_c";
    }
    void debugAnchorId()
    {
        QFETCH(QString, row);
        QTEST(titles::debugAnchorId(row), "id");
    }

    void jsString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain id") << "#chapter_two" << "\"#chapter_two\"";
        QTest::newRow("quotes") << "a\"b'c" << "\"a\\\"b\\'c\"";
        QTest::newRow("backslash and line end") << "a\\b\nc\r" << "\"a\\\\b\\nc\\r\"";
        QTest::newRow("script end") << "</script>" << "\"\\u003C/script>\"";
        QTest::newRow("separators and controls") << QString("a") + QChar(0x2028) + QChar(0x1) << "\"a\\u2028\\u0001\"";
    }
    void jsString()
    {
        QFETCH(QString, text);
        QTEST(titles::jsString(text), "literal");
    }

    void magicMark()
    {
        double p = 0;
        for (int press = 1; press <= 64; ++press)
            p = titles::nextMagicMarkPosition(p);
        QCOMPARE(p, 32000.0);
        p = titles::nextMagicMarkPosition(p);
        QCOMPARE(p, 0.0);
        QCOMPARE(titles::nextMagicMarkPosition(p), 500.0);
        QCOMPARE(titles::magicMarkScript(1500, "\n"),
                 QString("document.getElementById('magicmark').style.top=\"1500px\";\nlocation.href=\"#magicmark\";\n"));
    }

    // A click on a chunk moves the editor: the line before block J at the
    // top less 3 (the right-hand preview) or less 1 (the centre one), so
    // block J is the sixth or the fourth line shown. Every click jumps.
    void chunkJumps()
    {
        Window1 *w = ready();
        QVERIFY(w);
        QVERIFY(w->TextArea1->document()->findBlockByNumber(38).text() == "Block 20");

        clickAndWait(w->HTMLViewer2, "#button20", 4);
        QTRY_COMPARE(topLine(*w), 38 - 5);
        w->TextArea1->verticalScrollBar()->setValue(0);
        QCOMPARE(topLine(*w), 0);
        clickAndWait(w->HTMLViewer2, "#button20", 4);
        QTRY_COMPARE(topLine(*w), 38 - 5);

        // The block's text (its division) jumps as well.
        clickAndWait(w->HTMLViewer2, "#chunk31 p", 5);
        QTRY_COMPARE(topLine(*w), 2 * 30 - 5);

        w->HTMLViewer3->setVisible(true);
        QVERIFY(webtest::waitLoaded(w->HTMLViewer3));
        clickAndWait(w->HTMLViewer3, "#button20", 4);
        QTRY_COMPARE(topLine(*w), 38 - 3);
        // The previews still show the book page.
        QCOMPARE(w->HTMLViewer2->pageText(), w->ghall());
    }

    // The fade buttons: the right-hand preview turns black, the centre one
    // gives the column back to the editor.
    void fadeButtons()
    {
        Window1 *w = ready();
        QVERIFY(w);
        clickAndWait(w->HTMLViewer2, "button[onclick='dochunk(9999)']", 1);
        QTRY_COMPARE(w->HTMLViewer2->pageText(), titles::blackPage());
        QCOMPARE(w->previewbutton->caption(), QString("O"));
        QCOMPARE(w->gh2black, 1);
        // The left panel still shows a page: no dark writing mode yet.
        QCOMPARE(controls::backColor(w->content()), QColor(50, 100, 200));

        w->HTMLViewer3->setVisible(true);
        for (QWidget *c : std::initializer_list<QWidget *>{w->TextArea1, w->outputbutton, w->savebutton,
                                                            w->uploadbutton})
            c->setVisible(false);
        QVERIFY(webtest::waitLoaded(w->HTMLViewer3));
        clickAndWait(w->HTMLViewer3, "button[onclick='dochunk(9999)']", 1);
        QTRY_VERIFY(!w->HTMLViewer3->isVisible());
        for (QWidget *c : std::initializer_list<QWidget *>{w->TextArea1, w->outputbutton, w->savebutton,
                                                            w->uploadbutton})
            QVERIFY(c->isVisible());
        QCOMPARE(w->HTMLViewer3->pageText(), w->ghall());
    }

    // An external link in a preview is not followed; the external-link
    // window gets the whole message with the exact address.
    void externalLinks()
    {
        webtest::blockLinkPreviews();
        Window1 *w = ready();
        QVERIFY(w);
        Notifier::instance().clearLog();
        const QUrl page = w->HTMLViewer2->url();
        clickAndWait(w->HTMLViewer2, "a[href^='http']", 7);
        QTRY_COMPARE(w->gexternalurl, "http://example.invalid/page" + external);
        QCOMPARE(w->HTMLViewer2->url(), page);

        w->gexternalurl.clear();
        w->HTMLViewer3->setVisible(true);
        QVERIFY(webtest::waitLoaded(w->HTMLViewer3));
        clickAndWait(w->HTMLViewer3, "a[href^='http']", 7);
        QTRY_COMPARE(w->gexternalurl, "http://example.invalid/page" + external);
        QCOMPARE(Notifier::instance().spoken(), QStringList());
        ExternalLinkDialog *dialog = ExternalLinkDialog::existing();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->BevelButton2->caption(), QStringLiteral("http://example.invalid/page"));
        dialog->close();
        QTRY_VERIFY(!ExternalLinkDialog::existing());
    }

    // The left panel: the chapter links page and a tab page select chapter
    // menu rows; "x" closes the panel to the black page. A page's own title
    // while it loads is no message.
    void leftPanel()
    {
        Window1 *w = ready();
        QVERIFY(w);
        w->chaptermenu->setMenuValue(7);
        loadLeftPanel(*w, chapterLinksPage());
        QCOMPARE(w->chaptermenu->menuValue(), 7);

        // Section link 1 selects row 2, and the navigator goes there.
        clickAndWait(w->HTMLViewer1, "#s1", 4);
        QTRY_COMPARE(w->chaptermenu->menuValue(), 2);
        QCOMPARE(w->windowTitle(), QString("Chapter Two"));
        clickAndWait(w->HTMLViewer1, "#empty", 2);
        QTRY_COMPARE(w->chaptermenu->menuValue(), 1);

        // An external link: row 1, no external-link window.
        w->chaptermenu->setMenuValue(5);
        clickAndWait(w->HTMLViewer1, "#out", 4);
        QTRY_COMPARE(w->chaptermenu->menuValue(), 1);
        QCOMPARE(w->gexternalurl, QString());

        // A tab page's ">" goes to its tab chapter's row.
        w->gtab3chapmenuvalue = 2;
        loadLeftPanel(*w, tabPage(3));
        w->chaptermenu->setMenuValue(1);
        clickAndWait(w->HTMLViewer1, "#go", 2);
        QTRY_COMPARE(w->chaptermenu->menuValue(), 2);
        w->gtab3chapmenuvalue = 0;

        // "x": the black page; the chapter menu keeps its row.
        clickAndWait(w->HTMLViewer1, "#closer", 1);
        QTRY_COMPARE(w->HTMLViewer1->pageText(), titles::blackPage());
        QCOMPARE(w->gh1black, 1);
        QCOMPARE(w->chaptermenu->menuValue(), 2);
        QCOMPARE(controls::backColor(w->content()), QColor(50, 100, 200));
    }

    // Closing the left panel with its "x" (a real click) and opening it
    // again with "autoc" leave the editor where it was.
    void leftPanelKeepsTheEditorsPlace()
    {
        Window1 *w = ready();
        QVERIFY(w);
        w->gsavemeforleftpanel = chapterLinksPage();
        w->tocbutton_Action(w->tocbutton);
        QVERIFY2(QTest::qWaitFor([&] { return w->HTMLViewer1->isLoaded(); }, testenv::kProgramBound), "the links page's load");
        w->dochunkjump(60, 0);
        const int top = topLine(*w);
        QVERIFY(top > 50);
        w->chaptermenu->setMenuValue(3);

        QSignalSpy messages(w->HTMLViewer1, &HtmlView::titleMessage);
        click(w->HTMLViewer1, "#closer");
        QVERIFY2(QTest::qWaitFor([&] { return messages.size() >= 1; }, testenv::kProgramBound), "the close button's message");
        QVERIFY2(QTest::qWaitFor([&] {
            return w->HTMLViewer1->pageText() == titles::blackPage() && w->HTMLViewer1->isLoaded();
        }, testenv::kProgramBound), "the black page in the left panel");
        QCOMPARE(w->gh1black, 1);
        QCOMPARE(topLine(*w), top);
        QCOMPARE(w->chaptermenu->menuValue(), 3);

        w->tocbutton_Action(w->tocbutton);
        QVERIFY2(QTest::qWaitFor([&] {
            return w->HTMLViewer1->pageText() == chapterLinksPage() && w->HTMLViewer1->isLoaded();
        }, testenv::kProgramBound), "the links page back in the left panel");
        QCOMPARE(w->gh1black, 0);
        QCOMPARE(topLine(*w), top);
    }

    // The hidden "debug" button jumps both previews to the chosen chapter
    // and saves the page when it lacks the anchor; "mmm" moves the magic
    // mark. Book text in the jump script stays a string.
    void hiddenDebugButtons()
    {
        Window1 *w = ready();
        QVERIFY(w);
        const QString saved = qEnvironmentVariable("HOME") + "/Desktop/ghallsave.txt";
        // The book's rows: the toggle row, "Jumps", "Chapter Two", the end
        // row; a row whose text holds quotes is added after them.
        QCOMPARE(w->chaptermenu->rowText(2), QString("Chapter Two"));
        w->chaptermenu->addRow("x\";document.title=\"9999");

        Notifier::instance().clearLog();
        w->chaptermenu->setMenuValue(2);
        w->PushButton1_Action(w->PushButton1);
        QCOMPARE(Notifier::instance().spoken(), QStringList{"found in g hall"});
        QVERIFY(!QFile::exists(saved));
        for (HtmlView *v : {w->HTMLViewer2, w->HTMLViewer3})
            QTRY_COMPARE(webtest::evaluate(v, "location.hash").toString(), QString("#chapter_two"));

        Notifier::instance().clearLog();
        w->chaptermenu->setMenuValue(0);
        w->PushButton1_Action(w->PushButton1);
        QCOMPARE(Notifier::instance().spoken(), (QStringList{"not found in g hall", "saved g hall"}));
        QCOMPARE(testenv::readFile(saved), w->ghall() + "\n");

        // A quote in the row's text cannot end the script's string.
        w->chaptermenu->setMenuValue(w->chaptermenu->rowCount() - 1);
        w->PushButton1_Action(w->PushButton1);
        QTest::qWait(500);
        QCOMPARE(w->gh2black, 0);
        QCOMPARE(w->HTMLViewer2->pageText(), w->ghall());

        w->BevelButton5_Action(w->BevelButton5);
        w->BevelButton5_Action(w->BevelButton5);
        QCOMPARE(w->gmagicmarkposition, 1000.0);
        for (HtmlView *v : {w->HTMLViewer2, w->HTMLViewer3}) {
            QTRY_COMPARE(webtest::evaluate(v, "document.getElementById('magicmark').style.top").toString(),
                         QString("1000px"));
            QCOMPARE(webtest::evaluate(v, "location.hash").toString(), QString("#magicmark"));
        }
    }

    // Both panels black: dark writing mode, on exactly the listed controls.
    void darkWritingMode()
    {
        Window1 *w = ready();
        QVERIFY(w);
        const QColor black(0, 0, 0), grey(128, 128, 128);
        const std::initializer_list<QWidget *> fields{w->wordcount, w->findbox, w->replacebox};
        const std::initializer_list<QWidget *> buttons{
            w->librarybutton, w->textbutton, w->htmlbutton, w->rawbutton, w->versionnumber, w->airbutton,
            w->outputbutton,  w->savebutton, w->uploadbutton, w->nextbutton, w->prevbutton, w->chaptermenu,
            w->fivetabs1,     w->fivetabs2,  w->fivetabs3,    w->fivetabs4,  w->fivetabs5};
        const std::initializer_list<QWidget *> untouched{w->TextArea1, w->tocbutton, w->previewbutton, w->findbutton,
                                                         w->replacebutton};
        std::vector<std::pair<QColor, QColor>> before;
        for (QWidget *c : untouched)
            before.emplace_back(controls::backColor(c), controls::textColor(c));
        std::vector<QColor> pages;
        for (HtmlView *v : std::initializer_list<HtmlView *>{w->HTMLViewer1, w->HTMLViewer2, w->HTMLViewer3})
            pages.push_back(v->page()->backgroundColor());
        const int enabledFalseMode = w->timerenabledfalse->mode();

        loadLeftPanel(*w, tabPage(1));
        clickAndWait(w->HTMLViewer1, "#closer", 1);
        QTRY_COMPARE(w->gh1black, 1);
        QCOMPARE(controls::backColor(w->content()), QColor(50, 100, 200));
        clickAndWait(w->HTMLViewer2, "button[onclick='dochunk(9999)']", 1);
        QTRY_COMPARE(w->gh2black, 1);

        QCOMPARE(controls::backColor(w->content()), black);
        QCOMPARE(w->Rectangle1->fillColor(), black);
        for (QWidget *c : fields) {
            QCOMPARE(controls::backColor(c), black);
            QCOMPARE(controls::textColor(c), grey);
        }
        for (QWidget *c : buttons)
            QCOMPARE(controls::textColor(c), grey);
        size_t i = 0;
        for (QWidget *c : untouched) {
            QCOMPARE(controls::backColor(c), before[i].first);
            QCOMPARE(controls::textColor(c), before[i].second);
            ++i;
        }
        i = 0;
        for (HtmlView *v : std::initializer_list<HtmlView *>{w->HTMLViewer1, w->HTMLViewer2, w->HTMLViewer3})
            QCOMPARE(v->page()->backgroundColor(), pages[i++]);
        QCOMPARE(w->timerenabledfalse->period(), 1000);
        QCOMPARE(w->timerenabledfalse->mode(), enabledFalseMode);
    }
};

VAXO_TEST_MAIN(TstTitles)
#include "tst_titles.moc"
