// Tab pages and drop to tab through the real window: the selection moves
// under the tab chapter's header and the book file holds it; the tab
// buttons rise under a drag and come back; 700 ms after a drop the buttons
// stand in their row and the tab page shows the chapter, escaped.

#include "bookfixture.h"
#include "kits/htmlview.h"
#include "kits/notifier.h"
#include "qxm/titleprotocol.h"
#include "testenv.h"
#include "webtest.h"
#include "window/mainmenubar.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
const QString six(6, '\n');
const QString nbsp(QChar(0x00A0));

// Tabs 1 to 3: Ideas, Plans, Notes; "Notes and queries" is no tab.
const QString kBook = " My Book\n\nJane Doe" + six + "Ideas-tab\n\nan idea" + six + "Chapter One\n\nMove me" + nbsp
                      + "please.\n\nOther text." + six + "Notes and queries\n\nquery" + six + "Plans-stab\n\na plan"
                      + six + "Notes-tab\n\nold note\n";
const QString kMoved = " My Book\n\nJane Doe" + six + "Ideas-tab\n\nan idea" + six + "Chapter One\n\nOther text." + six
                       + "Notes and queries\n\nquery" + six + "Plans-stab\n\na plan" + six + "Notes-tab\n\nMove me"
                       + nbsp + "please.\n\nold note\n";

QString g_folder;

QString bookFile()
{
    return g_folder + "/howto-40.qxm";
}

void select(Window1 &w, const QString &text)
{
    const qsizetype at = w.TextArea1->text().indexOf(text);
    QVERIFY2(at >= 0, qPrintable(text));
    QTextCursor c(w.TextArea1->document());
    c.setPosition(int(at));
    c.setPosition(int(at + text.size()), QTextCursor::KeepAnchor);
    w.TextArea1->setTextCursor(c);
}

BevelButton *tabButton(Window1 &w, int n)
{
    BevelButton *const tabs[] = {w.fivetabs1, w.fivetabs2, w.fivetabs3, w.fivetabs4, w.fivetabs5};
    return tabs[n - 1];
}

// A window on the book, past the start-up enabling pass.
std::unique_ptr<Window1> openBook(const QString &book = kBook)
{
    g_folder = bookfixture::prepare(book);
    auto w = bookfixture::open();
    w->show();
    if (!bookfixture::settled(*w))
        return nullptr;
    return w;
}

// Waits until the timer of the last drop has put the buttons back and
// tab page n has loaded in the left panel.
bool tabPageShown(Window1 &w, int n)
{
    return QTest::qWaitFor([&] {
        return w.timertabclose->mode() == 0 && w.HTMLViewer1->pageText().contains(QString("go-to-tab-%1").arg(n))
               && w.HTMLViewer1->isLoaded();
    }, testenv::kProgramBound);
}
}  // namespace

class TstTabs : public QObject {
    Q_OBJECT
private slots:
    void labels()
    {
        auto w = openBook();
        QVERIFY(w);
        QCOMPARE(w->fivetabs1->toolTip(), QString("Ideas"));
        QCOMPARE(w->fivetabs2->toolTip(), QString("Plans"));
        QCOMPARE(w->fivetabs3->toolTip(), QString("Notes"));
        QVERIFY(w->fivetabs4->isHidden());
        QCOMPARE(MainMenuBar::instance()->actionNamed("TabsDroptoTab3")->text(), QString("Drop to Notes Tab"));
    }

    // Exploration > Drop to Notes Tab: the selection stands under the
    // header, the file holds it (no-break space as C2 A0), the editor is
    // reloaded plain with a fresh undo history; 700 ms later the buttons
    // stand in their row and tab page 3 shows the chapter.
    void dropThroughTheWindow()
    {
        auto w = openBook();
        QVERIFY(w);
        const int H = w->Height();
        QList<QRect> before;
        for (int n = 1; n <= 5; ++n)
            before << tabButton(*w, n)->geometry();
        const int plays = w->MoviePlayer1->playCount();
        QSignalSpy titles(w.get(), &QWidget::windowTitleChanged);

        select(*w, "Move me" + nbsp + "please.");
        MainMenuBar::instance()->actionNamed("TabsDroptoTab3")->trigger();

        QVERIFY(titles.contains(QVariantList{QString(">Notes<")}));
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), kMoved);
        QFile f(bookFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Notes-tab\n\nMove me\xC2\xA0please.\n\nold note\n"));
        QCOMPARE(w->TextArea1->text(), kMoved);
        QVERIFY(!w->TextArea1->document()->isUndoAvailable());
        QCOMPARE(w->TextArea1->textCursor().position(), 0);
        for (QTextBlock b = w->TextArea1->document()->begin(); b.isValid(); b = b.next()) {
            const QFont font = b.charFormat().font();
            QCOMPARE(font.family(), QString("Georgia"));
            QCOMPARE(font.pixelSize(), 18);
            QVERIFY(!font.bold());
        }

        // Raised until the timer fires, then all five in their row.
        QCOMPARE(w->fivetabs3->geometry(), before[2].adjusted(0, -20, 0, 0));
        QCOMPARE(w->gtimertabcloseopen, 3);
        QCOMPARE(w->timertabclose->period(), 700);
        QCOMPARE(w->timertabclose->mode(), 1);
        QVERIFY(tabPageShown(*w, 3));
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(tabButton(*w, n)->y(), H - 30);
            QCOMPARE(tabButton(*w, n)->height(), 30);
        }
        QCOMPARE(w->MoviePlayer1->playCount(), plays + 1);
        QCOMPARE(w->gh1black, 0);
        QVERIFY(webtest::waitLoaded(w->HTMLViewer1));
        QCOMPARE(webtest::evaluate(w->HTMLViewer1, "document.querySelector('textarea').value").toString(),
                 w->gsaveit[3]);
        QVERIFY(w->gsaveit[3].contains("Move me" + nbsp + "please."));

        // The page's ">" takes the editor to the tab chapter.
        const int row = w->gtab3chapmenuvalue;
        QVERIFY(row > 0);
        w->chaptermenu->setMenuValue(1);
        webtest::evaluate(w->HTMLViewer1, "document.querySelector('button').click()");
        QTRY_COMPARE(w->chaptermenu->menuValue(), row);
    }

    // The drop that finds no header, and the refused one.
    // The sample book, as an author meets it: the first sentence of the
    // first chapter selected with the mouse (a real drag over the editor),
    // then Ctrl+Alt+1, Drop to Notes Tab. The rest of the paragraph starts
    // with its own first word, not with a blank (which would centre it).
    void dropAParagraphsFirstSentence()
    {
        const QString book = testenv::readFile(testenv::sourceDir() + "/sample/vaxo-folder/howto-40.qxm");
        QVERIFY(book.contains("Notes-tab"));
        auto w = openBook(book);
        QVERIFY(w);
        w->resize(1600, 900);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), testenv::kProgramBound));
        QCOMPARE(MainMenuBar::instance()->actionNamed("TabsDroptoTab1")->text(), QString("Drop to Notes Tab"));

        const QString sentence = "Welcome to vaxo, a word processor for authors.";
        const int from = int(w->TextArea1->text().indexOf(sentence));
        QVERIFY(from > 0);
        QTextCursor c(w->TextArea1->document());
        c.setPosition(from + int(sentence.size()));
        w->TextArea1->setTextCursor(c);
        w->TextArea1->ensureCursorVisible();
        auto pointAt = [&](int position) {
            QTextCursor at(w->TextArea1->document());
            at.setPosition(position);
            return w->TextArea1->cursorRect(at).center();
        };
        QWidget *surface = w->TextArea1->viewport();
        QTest::mousePress(surface, Qt::LeftButton, {}, pointAt(from));
        QTest::mouseMove(surface, pointAt(from + int(sentence.size()) / 2));
        QTest::mouseMove(surface, pointAt(from + int(sentence.size())));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, pointAt(from + int(sentence.size())));
        QCOMPARE(w->TextArea1->textCursor().selectedText(), sentence);

        QTest::keyClick(w.get(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        const QString text = w->TextArea1->text();
        QVERIFY2(text.contains("Chapter 1 -- Writing\n\nThis short book is its manual"), qPrintable(text.left(800)));
        QVERIFY(text.contains("Notes-tab\n\n" + sentence + "\n\n"));
        QCOMPARE(text.count(sentence), 1);
        QVERIFY(bookfixture::readWhenSaved(*w, bookFile()).contains("Chapter 1 -- Writing\n\nThis short book is its manual"));
        QVERIFY(tabPageShown(*w, 1));
    }

    // Drops that find no header to move the text under: the author is told
    // why, nothing moves, and the rest goes on (the button rises, the book
    // is saved, the tab page opens). One chapter in the editor, the save
    // writes the whole book, never the one chapter.
    void dropsThatFindNoHeader_data()
    {
        QTest::addColumn<int>("chapterShown");  // chapter menu row in one-chapter mode, 0: the whole book
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a tab without label") << 0 << 5 << "><" << "not moved: tab 5 has no label";
        QTest::newRow("another chapter shown")
            << 3 << 3 << ">Notes<" << "not moved: the tab chapter is not in the editor";
    }
    void dropsThatFindNoHeader()
    {
        QFETCH(int, chapterShown);
        QFETCH(int, tab);
        QFETCH(QString, title);
        QFETCH(QString, notice);
        auto w = openBook();
        QVERIFY(w);
        if (chapterShown > 0) {
            w->chaptermenu->setMenuValue(chapterShown);
            QVERIFY(w->_StuffShowOneChapter_Action());
            QVERIFY(bookfixture::switched(*w));
            QCOMPARE(w->chapterView().gallorone(), QString("one"));
        }
        const QString shown = w->TextArea1->text();
        select(*w, "Other text.");
        const QRect button = tabButton(*w, tab)->geometry();
        QFile::remove(bookFile());
        Notifier::instance().clearLog();

        // Exploration > Drop to Tab N, as Ctrl+Alt+N gives it.
        QAction *drop = MainMenuBar::instance()->actionNamed(QString("TabsDroptoTab%1").arg(tab));
        QVERIFY(drop && drop->isEnabled());
        drop->trigger();
        QCOMPARE(w->windowTitle(), title + " " + notice);
        QCOMPARE(Notifier::instance().spoken().value(0), notice);
        QCOMPARE(w->TextArea1->text(), shown);
        QCOMPARE(tabButton(*w, tab)->geometry(), button.adjusted(0, -20, 0, 0));
        QCOMPARE(bookfixture::readWhenSaved(*w, bookFile()), kBook);
        QVERIFY(tabPageShown(*w, tab));
        QCOMPARE(w->TextArea1->text(), shown);
        QCOMPARE(w->windowTitle(), title + " " + notice);
    }

    void dropsThatMoveNothing()
    {
        auto w = openBook();
        QVERIFY(w);
        Notifier::instance().clearLog();

        // A selection over the tab's own header: refused, nothing changes.
        QFile::remove(bookFile());
        select(*w, "old note");
        QTextCursor c = w->TextArea1->textCursor();
        c.setPosition(int(w->TextArea1->text().indexOf("Plans-stab")), QTextCursor::KeepAnchor);
        w->TextArea1->setTextCursor(c);
        w->timertabclose->setMode(0);
        QVERIFY(w->_TabsDroptoTab3_Action());
        QVERIFY(Notifier::instance().spoken().contains("the selection overlaps the tab"));
        QVERIFY(!QFile::exists(bookFile()));
        QCOMPARE(w->timertabclose->mode(), 0);

        // Nothing selected.
        c.clearSelection();
        w->TextArea1->setTextCursor(c);
        QVERIFY(w->_TabsDroptoTab1_Action());
        QVERIFY(Notifier::instance().spoken().contains("nothing selected"));
        QVERIFY(!QFile::exists(bookFile()));

        // Dupe, from either menu.
        Notifier::instance().clearLog();
        MainMenuBar::instance()->actionNamed("TabsDupe")->trigger();
        MainMenuBar::instance()->actionNamed("StuffDupe")->trigger();
        QCOMPARE(Notifier::instance().spoken(),
                 QStringList({"dupe must still be coded ??", "dupe must still be coded ??"}));
    }

    // A text drag over a tab button raises it by 20; leaving puts it back
    // disabled; a drop speaks, puts it back, stays enabled and leaves the
    // dragged text where it was (taken as a copy).
    void dragOverTabButtons()
    {
        auto w = openBook();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        Notifier::instance().clearLog();
        QWindow *win = w->windowHandle();
        QVERIFY(win);
        const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
        // Real drags, as the window system hands them to the window: they
        // reach the disabled tab buttons through the window's router.
        const auto over = [&](QWidget *b) { return b->mapTo(w.get(), QPoint(5, 25)); };
        const auto leave = [&] { QWindowSystemInterface::handleDrag(win, nullptr, QPoint(), Qt::IgnoreAction, {}, {}); };
        QMimeData text;
        text.setText("dragged");
        for (int n = 1; n <= 3; ++n) {
            BevelButton *b = tabButton(*w, n);
            QVERIFY(b->acceptDrops());
            const QRect g = b->geometry();
            QVERIFY(!b->isEnabled());  // a drag reaches it all the same
            QVERIFY(QWindowSystemInterface::handleDrag(win, &text, over(b), both, Qt::LeftButton, {}).isAccepted());
            QCOMPARE(b->geometry(), g.adjusted(0, -20, 0, 0));
            QVERIFY(b->isEnabled());
            leave();
            QCOMPARE(b->geometry(), g);
            QVERIFY(!b->isEnabled());

            QVERIFY(QWindowSystemInterface::handleDrag(win, &text, over(b), both, Qt::LeftButton, {}).isAccepted());
            const QPlatformDropQtResponse drop =
                QWindowSystemInterface::handleDrop(win, &text, over(b), both, Qt::LeftButton, {});
            QVERIFY(drop.isAccepted());
            QCOMPARE(drop.acceptedAction(), Qt::CopyAction);
            QCOMPARE(b->geometry(), g);
            QVERIFY(b->isEnabled());
            b->setEnabled(false);  // the pointer leaves it
        }
        QCOMPARE(Notifier::instance().spoken(), QStringList({"drop Ideas", "Plans", "Notes"}));

        // A drag that moves from one tab button to the next leaves the first.
        const QRect g1 = w->fivetabs1->geometry(), g2 = w->fivetabs2->geometry();
        QVERIFY(QWindowSystemInterface::handleDrag(win, &text, over(w->fivetabs1), both, Qt::LeftButton, {}).isAccepted());
        QCOMPARE(w->fivetabs1->geometry(), g1.adjusted(0, -20, 0, 0));
        QWindowSystemInterface::handleDrag(win, &text, over(w->fivetabs2), both, Qt::LeftButton, {});
        QCOMPARE(w->fivetabs1->geometry(), g1);
        leave();
        QCOMPARE(w->fivetabs2->geometry(), g2);
        w->fivetabs1->setEnabled(false);
        w->fivetabs2->setEnabled(false);

        // A drag without text (a picture file, which the window itself
        // takes) raises no tab button.
        QMimeData urls;
        urls.setUrls({QUrl("file:///tmp/x.png")});
        QWindowSystemInterface::handleDrag(win, &urls, over(w->fivetabs1), Qt::CopyAction, Qt::LeftButton, {});
        QCOMPARE(w->fivetabs1->geometry(), g1);
        QVERIFY(!w->fivetabs1->isEnabled());
        leave();
    }

    // A chapter that tries to end the text box shows as text, read-only,
    // and its script sends nothing.
    void chapterShownAsText()
    {
        auto w = openBook();
        QVERIFY(w);
        const QString hostile = "\nx</textarea><script>document.title='do-closer';document.title='go-to-tab-1'"
                                "</script>y & z > w";
        w->gsaveit[2] = hostile;
        w->gh1black = 1;
        QSignalSpy messages(w->HTMLViewer1, &HtmlView::titleMessage);
        QVERIFY(w->_tabstab2_Action());
        QCOMPARE(w->gh1black, 0);
        QVERIFY(webtest::waitLoaded(w->HTMLViewer1));
        QCOMPARE(webtest::evaluate(w->HTMLViewer1, "document.querySelector('textarea').value").toString(), hostile);
        QCOMPARE(webtest::evaluate(w->HTMLViewer1, "document.querySelector('textarea').readOnly").toBool(), true);
        QCOMPARE(webtest::evaluate(w->HTMLViewer1, "document.scripts.length").toInt(), 2);
        QCOMPARE(webtest::evaluate(w->HTMLViewer1, "document.title").toString(), QString());
        // The view reports its page's own title (none here) as it loads,
        // and no message.
        for (const QList<QVariant> &m : messages) {
            QVERIFY2(!m[0].toString().contains("do-closer") && !m[0].toString().contains("go-to-tab"),
                     qPrintable(m[0].toString()));
        }
        QCOMPARE(w->gh1black, 0);

        // Its "x" closes the left panel to the black page.
        webtest::evaluate(w->HTMLViewer1, "document.querySelector('button[onclick=\"docloser()\"]').click()");
        QTRY_COMPARE(w->gh1black, 1);
        QCOMPARE(w->HTMLViewer1->pageText(), titles::blackPage());

        // The tab button (enabled under the pointer) opens the same page
        // builder.
        w->fivetabs3->setEnabled(true);
        w->fivetabs3->click();
        QTRY_VERIFY(w->HTMLViewer1->pageText().contains("go-to-tab-3"));
    }
};

VAXO_TEST_MAIN(TstTabs)
#include "tst_tabs.moc"
