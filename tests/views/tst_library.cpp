// The library view in a real window: the shelf fill at start-up, the
// library command and the back button, the covers laid out for the
// bookshelf's size, dragged with the mouse and snapped to a shelf row, the
// cover painting, the bookshelf page (loaded offline: every request that
// leaves this machine is refused and recorded), and the index refresh that
// leaves an open bookshelf alone.

#include "bookfixture.h"
#include "convert/bookpageview.h"
#include "kits/notifier.h"
#include "shelffixture.h"
#include "testenv.h"
#include "views/shelfcore.h"
#include "webtest.h"
#include "window/window1.h"

#include <QMutex>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

using bookfixture::inWindow;
using bookfixture::sizeByCode;

namespace {
const QString kBook = QStringLiteral(" My Book\n\nJane Doe\n\n\n\n\n\nChapter 1\n\nIt began.\n");

// Refuses every request for anything but a local file, and keeps what was
// asked for.
class OfflineInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.isLocalFile() || url.scheme() == u"data" || url.scheme() == u"about")
            return;
        QMutexLocker lock(&m_mutex);
        m_refused << url.toString();
        info.block(true);
    }
    QStringList refused() const
    {
        QMutexLocker lock(&m_mutex);
        return m_refused;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_refused;
};

// The example library: Fiction (an unreadable cover, then Moby), Poetry
// (Annabel, Lenore without a cover, The.Raven), the file README; images,
// IMAGES, not-really-here, .hidden and old.drafts are no shelves.
void exampleLibrary(const QString &wf)
{
    for (const char *f : {"images", "IMAGES", "not-really-here", ".hidden", "old.drafts"})
        shelffixture::book(wf, QString::fromLatin1(f), QStringLiteral("Inside"));
    shelffixture::bookWithoutCover(wf, QStringLiteral("Fiction"), QStringLiteral("Bad"));
    testenv::writeFile(wf + QStringLiteral("/Fiction/Bad/Bad.jpg"), QStringLiteral("no picture here"));
    shelffixture::book(wf, QStringLiteral("Fiction"), QStringLiteral("Moby"), QSize(30, 40), QColor(0, 200, 0));
    shelffixture::book(wf, QStringLiteral("Poetry"), QStringLiteral("Annabel"));
    shelffixture::bookWithoutCover(wf, QStringLiteral("Poetry"), QStringLiteral("Lenore"));
    shelffixture::book(wf, QStringLiteral("Poetry"), QStringLiteral("The.Raven"));
    testenv::writeFile(wf + QStringLiteral("/README"), QStringLiteral("read me"));
}

std::unique_ptr<Window1> openLibrary(int W = 1600, int H = 900)
{
    const QString wf = bookfixture::prepare(kBook);
    exampleLibrary(wf);
    auto w = bookfixture::open();
    w->show();
    w->timerconvert->setMode(0);
    sizeByCode(*w, W, H);
    [&] { QTRY_VERIFY(!w->coversLoading()); }();
    return w;
}

// Counts the canvas's pixels near `colour` in the rows [top, bottom).
int pixelsNear(const QImage &img, const QColor &colour, int top, int bottom)
{
    int n = 0;
    for (int y = qMax(0, top); y < qMin(img.height(), bottom); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 60)
                ++n;
        }
    }
    return n;
}
}  // namespace

class TstLibrary : public QObject {
    Q_OBJECT
    OfflineInterceptor m_offline;

private slots:
    void initTestCase()
    {
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&m_offline);
    }

    // The shelf fill at start-up, then the library command twice.
    void fillAndToggle()
    {
        auto w = openLibrary();
        QCOMPARE(w->bookshelf->geometry(), QRect(0, 65, 1600, 825));

        // The shelf list: Fiction, Poetry, README with their books.
        const QList<QStringList> rows = {{"Fiction", "", "", ""},     {"->", "Bad", "1", "1"},
                                         {"->", "Moby", "1", "2"},    {"Poetry", "", "", ""},
                                         {"->", "Annabel", "2", "1"}, {"->", "Lenore", "2", "2"},
                                         {"->", "The.Raven", "2", "3"}, {"README", "", "", ""}};
        QCOMPARE(w->lbshelf->listCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < 4; ++c)
                QCOMPARE(w->lbshelf->cell(r, c), rows[r][c]);
        }
        QCOMPARE(w->lbshelf->columnAlignment(0), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(w->lbshelf->columnAlignment(2), Qt::Alignment(Qt::AlignHCenter));
        QVERIFY(w->lbshelf->isHidden());

        // The covers: canvases 1 to 4, the unreadable one labelled too.
        const QStringList tags{"Bad 11", "Moby 12", "Annabel 21", "The 23"};
        for (int k = 0; k <= 33; ++k) {
            Canvas *c = w->bookonshelf[k];
            QCOMPARE(c->index(), k);
            QVERIFY(c->isHidden());
            QCOMPARE(c->pos(), QPoint(0, 0));
            QCOMPARE(c->toolTip(), k >= 1 && k <= 4 ? tags[k - 1] : QString());
            QCOMPARE(c->backdrop().isNull(), k < 2 || k > 4);
        }
        // Read scaled: never larger than the bound.
        QCOMPARE(w->bookonshelf[2]->backdrop().size(), QSize(30, 40));

        // In: the bookshelf over the window, the covers on their rows.
        QVERIFY(w->dispatchMenuCommand(QStringLiteral("TabsLibrary")));
        QVERIFY(w->bookshelf->isVisible());
        QVERIFY(w->backtofile->isVisible());
        QCOMPARE(w->backtofile->caption(), QStringLiteral("back to \"My Book\""));
        for (QWidget *c : QList<QWidget *>{w->TextArea1, w->HTMLViewer1, w->HTMLViewer2, w->HTMLViewer3,
                                           w->librarybutton, w->textbutton, w->htmlbutton, w->rawbutton,
                                           w->chaptermenu, w->findbox, w->savebutton, w->wordcount,
                                           w->airbutton, w->Canvas1, w->fivetabs1, w->lbc})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        QVERIFY(w->versionnumber->isVisible());
        QVERIFY(w->lbshelf->isHidden());
        QVERIFY(!w->librarybutton->isEnabled());
        QCOMPARE(w->bookonshelf[1]->geometry(), QRect(100, 238, 160, 82));   // the unreadable one
        QCOMPARE(w->bookonshelf[2]->geometry(), QRect(300, 238, 160, 82));
        QCOMPARE(w->bookonshelf[3]->geometry(), QRect(100, 387, 160, 82));
        QCOMPARE(w->bookonshelf[4]->geometry(), QRect(500, 387, 160, 82));   // The 23
        for (int k = 5; k <= 33; ++k) {
            QVERIFY(w->bookonshelf[k]->isVisible());
            QCOMPARE(w->bookonshelf[k]->geometry(), QRect(-100, 106, 160, 82));
        }
        QVERIFY(w->bookonshelf[0]->isHidden());
        QCOMPARE(w->grow2top, 387);
        QCOMPARE(w->grow5top, 775);

        // Out again: the editor with its strips; the library button
        // visible and disabled.
        w->librarybutton_Action(w->librarybutton);
        QVERIFY(w->bookshelf->isHidden());
        QVERIFY(w->backtofile->isHidden());
        for (Canvas *c : w->bookonshelf)
            QVERIFY(c->isHidden());
        QVERIFY(w->TextArea1->isVisible());
        QVERIFY(w->librarybutton->isVisible());
        QVERIFY(!w->librarybutton->isEnabled());
        QVERIFY(w->HTMLViewer3->isHidden());
        QVERIFY(w->bookshelf->isHidden());
    }

    // Real presses, moves and releases: the cover follows the pointer less
    // 50 and snaps to the nearest row; a resize puts it back.
    void dragAndSnap()
    {
        auto w = openLibrary();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), testenv::kProgramBound));
        w->dotabslibrary();
        Canvas *raven = w->bookonshelf[4];
        QCOMPARE(raven->geometry(), QRect(500, 387, 160, 82));
        QWindow *win = w->windowHandle();

        // Halfway between row 2 (387) and row 3 (511): top 449.
        QTest::mousePress(win, Qt::LeftButton, {}, inWindow(*w, 580, 428));
        QTest::mouseMove(win, inWindow(*w, 640, 470));
        QCOMPARE(raven->pos(), QPoint(590, 420));
        QTest::mouseMove(win, inWindow(*w, 700, 499));
        QCOMPARE(raven->pos(), QPoint(650, 449));
        QTest::mouseRelease(win, Qt::LeftButton, {}, inWindow(*w, 700, 499));
        QCOMPARE(raven->pos(), QPoint(650, 387));
        QCOMPARE(raven->size(), QSize(160, 82));

        // Far below the shelf: row 5; the left stays where it was dropped.
        QTest::mousePress(win, Qt::LeftButton, {}, inWindow(*w, 700, 400));
        QTest::mouseMove(win, inWindow(*w, 300, 880));
        QTest::mouseRelease(win, Qt::LeftButton, {}, inWindow(*w, 300, 880));
        QCOMPARE(raven->pos(), QPoint(250, 775));

        // A completed resize lays every cover out again.
        sizeByCode(*w, 1600, 901);
        QCOMPARE(raven->geometry(), QRect(500, 387, 160, 82));

        // So does leaving and entering again.
        QTest::mousePress(win, Qt::LeftButton, {}, inWindow(*w, 580, 420));
        QTest::mouseMove(win, inWindow(*w, 1000, 700));
        QTest::mouseRelease(win, Qt::LeftButton, {}, inWindow(*w, 1000, 700));
        QCOMPARE(raven->pos(), QPoint(950, 652));
        w->backtofile_Action(w->backtofile);
        QVERIFY(raven->isHidden());
        w->dotabslibrary();
        QCOMPARE(raven->geometry(), QRect(500, 387, 160, 82));
    }

    // The cover painted: the picture over the whole canvas, the tag in red
    // near the top and again in blue below it.
    void coverPainting()
    {
        auto w = openLibrary();
        w->dotabslibrary();
        const QImage img = w->bookonshelf[2]->grab().toImage();  // Moby: green
        QCOMPARE(img.size(), QSize(160, 82));
        QVERIFY(pixelsNear(img, QColor(0, 200, 0), 60, 82) > 160 * 20);
        QVERIFY(pixelsNear(img, QColor(153, 2, 2), 0, 24) > 5);
        QCOMPARE(pixelsNear(img, QColor(153, 2, 2), 27, 82), 0);
        QVERIFY(pixelsNear(img, QColor(2, 80, 153), 28, 56) > 5);
        QCOMPARE(pixelsNear(img, QColor(2, 80, 153), 0, 28), 0);
    }

    // More covers than canvases: canvas 33 ends with the last one; spoken
    // notices of the fill.
    void lastCanvasTakesTheRest()
    {
        const QString wf = bookfixture::prepare(kBook);
        for (int i = 1; i <= 35; ++i)
            shelffixture::book(wf, QStringLiteral("Big"), QStringLiteral("b%1").arg(i, 2, 10, QChar(u'0')),
                               QSize(30, 40), i == 35 ? QColor(Qt::red) : QColor(Qt::white));
        QVERIFY(QFile::link(wf + QStringLiteral("/nowhere"), wf + QStringLiteral("/Gone")));
        auto w = bookfixture::open();
        QVERIFY(Notifier::instance().spoken().contains(QStringLiteral("not exists")));
        QTRY_VERIFY(!w->coversLoading());
        QCOMPARE(w->lbshelf->listCount(), 37);
        QCOMPARE(w->bookonshelf[32]->toolTip(), QStringLiteral("b32 132"));
        QCOMPARE(w->bookonshelf[33]->toolTip(), QStringLiteral("b35 135"));
        const QImage last = w->bookonshelf[33]->backdrop().toImage();
        QVERIFY(qRed(last.pixel(15, 20)) > 200 && qGreen(last.pixel(15, 20)) < 60);
    }

    // The bookshelf page, loaded by file URL: three shelf pictures asked
    // for over https (refused here, the page loads all the same) and the
    // banner with its day.
    void bookshelfPage()
    {
        auto w = openLibrary();
        QVERIFY(webtest::waitLoaded(w->bookshelf));
        QVERIFY(w->bookshelf->url().isLocalFile());
        // Three rows of the shelf picture from the upload site (the
        // built-in placeholder here), over https.
        const QString picture = QStringLiteral("https://upload.vaxo.example/simple/shelf12.jpg");
        QCOMPARE(webtest::evaluate(w->bookshelf, QStringLiteral("Array.from(document.images).map(function(i){return i.src})"))
                     .toStringList(),
                 QStringList(3, picture));
        QCOMPARE(webtest::evaluate(w->bookshelf, QStringLiteral("document.querySelector('h5').textContent")).toString(),
                 QStringLiteral("bookshelf interface looks ok, but is only skin-deep... -- 2017/08/30 -- (vaxo-hh-v0.40)"));
        QTRY_VERIFY(m_offline.refused().contains(picture));
    }

    // After an output the PDF panel stands in the preview's place and the
    // cross-check has shown the twin list (its header row at the top
    // left): the bookshelf covers both while it shows, and they come back
    // with the editor, whichever way it comes back.
    void overlayIsClean_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("library command") << "library";
        QTest::newRow("back button") << "back";
        QTest::newRow("text view") << "text";
        QTest::newRow("html view") << "html";
    }
    void overlayIsClean()
    {
        QFETCH(QString, leave);
        auto w = openLibrary();
        const QList<QWidget *> over = {w->PDFView,     w->PDFThumbnailView, w->pdfrectangle, w->pdfgotohome,
                                       w->pdfgototoc,  w->pdfgotoprev,      w->pdfgotonext,  w->pdfgotoslider,
                                       w->lbcc};
        for (QWidget *c : over)
            c->setVisible(true);
        QVERIFY(!w->lbcc->isHidden());

        w->dotabslibrary();
        QVERIFY(w->bookshelf->isVisible());
        for (QWidget *c : over)
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));

        if (leave == "library")
            w->dotabslibrary();
        else if (leave == "back")
            w->backtofile_Action(w->backtofile);
        else if (leave == "text")
            w->dotabstext();
        else
            w->dotabshtml();
        QVERIFY(w->bookshelf->isHidden());
        for (QWidget *c : over)
            QVERIFY2(!c->isHidden(), qPrintable(c->objectName()));

        // Without them shown before, the library leaves them hidden.
        for (QWidget *c : over)
            c->setVisible(false);
        w->dotabslibrary();
        w->dotabslibrary();
        for (QWidget *c : over)
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
    }

    // Saving with the bookshelf open (Ctrl+S) refreshes the index, which
    // leaves the bookshelf over the editor.
    void saveKeepsTheBookshelf()
    {
        auto w = openLibrary();
        w->dotabslibrary();
        bookfixture::typeAtEnd(*w, QStringLiteral("More words.\n"));
        QVERIFY(w->dispatchMenuCommand(QStringLiteral("stuffsnowball")));
        QVERIFY(bookfixture::readWhenSaved(*w, qEnvironmentVariable("HOME") + QStringLiteral("/Desktop/vaxo-folder/howto-40.qxm"))
                    .contains(QStringLiteral("More words.")));
        QVERIFY(w->bookshelf->isVisible());
        QVERIFY(w->TextArea1->isHidden());
        QVERIFY(w->textbutton->isHidden());
        QVERIFY(w->savebutton->isHidden());
        QVERIFY(w->bookonshelf[4]->isVisible());
        // The text was indexed all the same.
        QVERIFY(bookfixture::converted(*w));
        QVERIFY(w->wordcount->text().startsWith(QStringLiteral("10 words")));
    }
};

VAXO_TEST_MAIN(TstLibrary)
#include "tst_library.moc"
