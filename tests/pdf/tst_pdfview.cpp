// The PDF panel of the main window on real PDFs (written here with Qt's
// PDF writer), offscreen: loading by the load timer, page turns by
// dopdfview, the page buttons, the slider, keys and thumbnail clicks, the
// lazy thumbnail column, and files that cannot be shown.

#include "convert/bookpageview.h"
#include "kits/notifier.h"
#include "kits/places.h"
#include "pdf/pdfpaging.h"
#include "testenv.h"
#include "window/window1.h"

#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfWriter>
#include <QScrollBar>

namespace {

const QString kRun = QStringLiteral("vaxo--24-05-06--10-11-12");

// A PDF of `pages` A5 pages, each with a black band and its number in
// large type.
void writePdf(const QString &path, int pages)
{
    QDir().mkpath(QFileInfo(path).path());
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    QPainter p(&writer);
    QFont f = p.font();
    f.setPixelSize(60);
    p.setFont(f);
    for (int k = 1; k <= pages; ++k) {
        if (k > 1)
            writer.newPage();
        p.fillRect(QRect(40, 40, 340, 120), Qt::black);
        p.drawText(QRect(0, 200, 400, 300), Qt::AlignCenter, QStringLiteral("Page %1").arg(k));
    }
    QVERIFY(p.end());
}

// Where the load looks for the run `run`'s PDF.
QString pdfPath(const QString &run)
{
    return Places::desktop().nativePath() + QStringLiteral("/howto-pdf/") + run + QStringLiteral(".pdf");
}

int shown(Window1 &w)
{
    return w.PDFView->pageNavigator()->currentPage();
}

// Whether the widget shows something dark (a page's band or type).
bool inked(QWidget *w)
{
    const QImage shot = w->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                return true;
    return false;
}

int thumbnailRows(Window1 &w)
{
    return w.PDFThumbnailView->model()->rowCount();
}

}  // namespace

class TstPdfView : public QObject {
    Q_OBJECT
    std::unique_ptr<Window1> m_w;

    // The timer loads the run's PDF, as it does after a typesetting run.
    bool load(const QString &run)
    {
        Window1 &w = *m_w;
        w.gdafilename = run;
        QPdfDocument *before = w.PDFView->document();
        w.timergoload->setMode(2);
        return QTest::qWaitFor([&] { return w.timergoload->mode() == 0; }, testenv::kStateBound) && w.PDFView->document() != before;
    }

private slots:
    void init()
    {
        QDir(Places::desktop().nativePath()).removeRecursively();
        QDir().mkpath(Places::desktop().nativePath());
        Notifier::instance().clearLog();
        m_w = std::make_unique<Window1>();
        m_w->gmyfilename = QStringLiteral("howto");
        m_w->openControls();
        m_w->resize(1300, 900);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get(), testenv::kProgramBound));
    }

    void cleanup() { m_w.reset(); }

    // At window open the panel hides, page buttons included; the buttons
    // stay enabled and the thumbnail column is white.
    void openHidesThePanel()
    {
        Window1 &w = *m_w;
        for (QWidget *c : {(QWidget *)w.PDFView, (QWidget *)w.PDFThumbnailView, (QWidget *)w.pdfrectangle,
                           (QWidget *)w.pdfgototoc, (QWidget *)w.pdfgotohome, (QWidget *)w.pdfgotoprev,
                           (QWidget *)w.pdfgotonext, (QWidget *)w.pdfgotoslider})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
        for (QWidget *c : {w.pdfgototoc, w.pdfgotohome, w.pdfgotoprev, w.pdfgotonext})
            QVERIFY(c->isEnabled());
        QVERIFY(w.HTMLViewer2->isVisible());
        QCOMPARE(controls::backColor(w.PDFThumbnailView), QColor(Qt::white));
    }

    // A five-page PDF: the panel takes the preview's place on page 1 with
    // one thumbnail per page; dopdfview counts pages from 1 and stays
    // inside the document; the slider is the program's own number.
    void loadAndTurnByNumber()
    {
        Window1 &w = *m_w;
        writePdf(pdfPath(kRun), 5);
        QVERIFY(load(kRun));
        QVERIFY(w.HTMLViewer2->isHidden());
        QVERIFY(!w.HTMLViewer2->isEnabled());
        for (QWidget *c : {(QWidget *)w.PDFView, (QWidget *)w.PDFThumbnailView, (QWidget *)w.pdfrectangle,
                           (QWidget *)w.pdfgototoc, (QWidget *)w.pdfgotohome, (QWidget *)w.pdfgotoprev,
                           (QWidget *)w.pdfgotonext, (QWidget *)w.pdfgotoslider}) {
            QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        }
        QCOMPARE(w.PDFView->document()->pageCount(), 5);
        QCOMPARE(w.PDFView->pageMode(), QPdfView::PageMode::SinglePage);
        QCOMPARE(w.PDFView->zoomMode(), QPdfView::ZoomMode::FitInView);
        QCOMPARE(thumbnailRows(w), 5);
        QCOMPARE(w.PDFThumbnailView->document(), w.PDFView->document());
        QCOMPARE(shown(w), 0);
        QTRY_VERIFY(inked(w.PDFView->viewport()));

        const QList<std::pair<int, int>> cases{{0, 0}, {3, 2}, {99, 4}, {1, 0}, {-7, 0}, {5, 4},
                                               {std::numeric_limits<int>::min(), 0}, {2, 1}};
        for (const auto &[page, index] : cases) {
            w.dopdfview(page);
            QCOMPARE(shown(w), index);
            QCOMPARE(w.pdfgotoslider->value(), 1);
            QVERIFY(w.PDFView->hasFocus());
        }
        // The thumbnail column marks the page shown.
        QCOMPARE(w.PDFThumbnailView->currentIndex().row(), 1);
        QVERIFY(w.timergoload->mode() == 0);
    }

    // dopdfview on the hidden panel brings up the bare view over the
    // preview, nothing else.
    void dopdfviewShowsTheViewAlone()
    {
        Window1 &w = *m_w;
        writePdf(pdfPath(kRun), 5);
        QVERIFY(load(kRun));
        w.PDFView_Open(w.PDFView);
        w.HTMLViewer2->setVisible(true);
        w.HTMLViewer2->setEnabled(true);
        w.PDFView->setEnabled(false);

        w.dopdfview(4);
        QCOMPARE(shown(w), 3);
        QVERIFY(w.PDFView->isVisible());
        QVERIFY(w.PDFView->isEnabled());
        QVERIFY(w.HTMLViewer2->isVisible());
        for (QWidget *c : {(QWidget *)w.PDFThumbnailView, (QWidget *)w.pdfrectangle, (QWidget *)w.pdfgotoslider,
                           (QWidget *)w.pdfgotonext})
            QVERIFY2(c->isHidden(), qPrintable(c->objectName()));
    }

    // The page buttons turn from the view's page and write the slider
    // without its writes turning the view again.
    void pageButtons()
    {
        Window1 &w = *m_w;
        writePdf(pdfPath(kRun), 5);
        QVERIFY(load(kRun));

        QTest::mouseClick(w.pdfgotohome, Qt::LeftButton);
        QTest::mouseClick(w.pdfgotonext, Qt::LeftButton);
        QTest::mouseClick(w.pdfgotonext, Qt::LeftButton);
        QCOMPARE(shown(w), 2);
        QCOMPARE(w.pdfgotoslider->value(), 3);

        QTest::mouseClick(w.pdfgotoprev, Qt::LeftButton);
        QCOMPARE(shown(w), 1);
        QCOMPARE(w.pdfgotoslider->value(), 2);

        // The view's own page and the slider part: "next" turns from the
        // view's last page (it stays) and moves the slider by one; were the
        // slider's write to echo, the view would go to page 3.
        w.dopdfview(5);
        QTest::mouseClick(w.pdfgotonext, Qt::LeftButton);
        QCOMPARE(shown(w), 4);
        QCOMPARE(w.pdfgotoslider->value(), 3);

        // "prev" at the first page: the view and the slider stay at 1.
        QTest::mouseClick(w.pdfgotohome, Qt::LeftButton);
        QTest::mouseClick(w.pdfgotoprev, Qt::LeftButton);
        QCOMPARE(shown(w), 0);
        QCOMPARE(w.pdfgotoslider->value(), 1);

        // "toc": page 2, slider 2, and the row below the view shows again.
        w.PDFThumbnailView->setVisible(false);
        w.pdfgotoslider->setVisible(false);
        w.HTMLViewer2->setVisible(true);
        QTest::mouseClick(w.pdfgototoc, Qt::LeftButton);
        QCOMPARE(shown(w), 1);
        QCOMPARE(w.pdfgotoslider->value(), 2);
        QVERIFY(w.PDFThumbnailView->isVisible());
        QVERIFY(w.pdfgotoslider->isVisible());
        QVERIFY(w.HTMLViewer2->isHidden());
        QVERIFY(w.PDFView->hasFocus());
    }

    // "toc" on a one-page PDF stays on its page.
    void tocOnOnePage()
    {
        Window1 &w = *m_w;
        writePdf(pdfPath(kRun), 1);
        QVERIFY(load(kRun));
        QTest::mouseClick(w.pdfgototoc, Qt::LeftButton);
        QCOMPARE(shown(w), 0);
        QCOMPARE(w.pdfgotoslider->value(), 2);
    }

    // A move of the slider by the author turns the view to its page.
    void sliderTurnsTheView()
    {
        Window1 &w = *m_w;
        writePdf(pdfPath(kRun), 5);
        QVERIFY(load(kRun));
        w.pdfgotoslider->setFocus();
        QTest::keyClick(w.pdfgotoslider, Qt::Key_Right);
        QTest::keyClick(w.pdfgotoslider, Qt::Key_Right);
        QTest::keyClick(w.pdfgotoslider, Qt::Key_Right);
        QCOMPARE(w.pdfgotoslider->value(), 4);
        QCOMPARE(shown(w), 3);
    }

    // Keys typed in the view turn its pages (not scroll); clicks on
    // thumbnails turn it too; neither touches the slider.
    void keysAndThumbnailClicks()
    {
        Window1 &w = *m_w;
        writePdf(pdfPath(kRun), 5);
        QVERIFY(load(kRun));
        w.PDFView->setFocus();
        const QList<std::pair<Qt::Key, int>> keys{{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
                                                  {Qt::Key_Home, 0},     {Qt::Key_PageUp, 0},   {Qt::Key_PageDown, 1}};
        for (const auto &[key, index] : keys) {
            QTest::keyClick(w.PDFView, key);
            QCOMPARE(shown(w), index);
        }
        for (int k = 0; k < 6; ++k)
            QTest::keyClick(w.PDFView, Qt::Key_PageDown);
        QCOMPARE(shown(w), 4);

        PdfThumbnailViewControl *t = w.PDFThumbnailView;
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(2, 0)).center());
        QCOMPARE(shown(w), 2);
        QCOMPARE(t->currentIndex().row(), 2);
        QCOMPARE(w.pdfgotoslider->value(), 1);
    }

    // A file that is missing, empty or no PDF leaves the window as it was
    // (the preview shown, or the last PDF) and says so once.
    void unusableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("pdfShownBefore");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("zero bytes") << QByteArray("") << false;
        QTest::newRow("no PDF") << QByteArray("%PDF-1.4\nthis is not a document\n") << false;
        QTest::newRow("missing, PDF shown") << QByteArray() << true;
        QTest::newRow("zero bytes, PDF shown") << QByteArray("") << true;
    }
    void unusableFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, pdfShownBefore);
        Window1 &w = *m_w;
        if (pdfShownBefore) {
            writePdf(pdfPath(kRun), 5);
            QVERIFY(load(kRun));
            w.dopdfview(3);
        }
        QPdfDocument *before = w.PDFView->document();
        const QString bad = QStringLiteral("vaxo--24-05-06--10-11-13");
        if (!content.isNull()) {
            QDir().mkpath(QFileInfo(pdfPath(bad)).path());
            QFile f(pdfPath(bad));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Notifier::instance().clearLog();

        w.gdafilename = bad;
        w.timergoload->setMode(2);
        QTRY_COMPARE(w.timergoload->mode(), 0);
        QCOMPARE(w.HTMLViewer2->isHidden(), pdfShownBefore);
        QCOMPARE(w.HTMLViewer2->isEnabled(), !pdfShownBefore);
        QCOMPARE(w.PDFView->isVisible(), pdfShownBefore);
        QCOMPARE(w.PDFThumbnailView->isVisible(), pdfShownBefore);
        QCOMPARE(w.PDFView->document(), before);
        if (pdfShownBefore)
            QCOMPARE(shown(w), 2);
        QCOMPARE(Notifier::instance().spoken(), QStringList{"no pdf"});
        QVERIFY(w.windowTitle().startsWith("no PDF to show: "));
    }

    // A later run's PDF replaces the document in the view and the
    // thumbnails, opens on its first page and leaves the slider alone; the
    // old document goes.
    void reloadKeepsTheSlider()
    {
        Window1 &w = *m_w;
        writePdf(pdfPath(kRun), 5);
        QVERIFY(load(kRun));
        for (int k = 0; k < 3; ++k)
            QTest::mouseClick(w.pdfgotonext, Qt::LeftButton);
        QCOMPARE(w.pdfgotoslider->value(), 4);
        QCOMPARE(shown(w), 3);
        QPointer<QPdfDocument> old = w.PDFView->document();

        const QString later = QStringLiteral("vaxo--24-05-06--10-20-00");
        writePdf(pdfPath(later), 3);
        QVERIFY(load(later));
        QVERIFY(old.isNull());
        QCOMPARE(w.PDFView->document()->pageCount(), 3);
        QCOMPARE(thumbnailRows(w), 3);
        QCOMPARE(shown(w), 0);
        QCOMPARE(w.PDFThumbnailView->currentIndex().row(), 0);
        QCOMPARE(w.pdfgotoslider->value(), 4);
        QTRY_VERIFY(w.PDFThumbnailView->visibleRendered());
    }

    // A long PDF: only the thumbnails in view are drawn, and no more are
    // kept than the column's limit however far it scrolls.
    void thumbnailsAreLazy()
    {
        Window1 &w = *m_w;
        writePdf(pdfPath(kRun), 300);
        QVERIFY(load(kRun));
        PdfThumbnailViewControl *t = w.PDFThumbnailView;
        QCOMPARE(thumbnailRows(w), 300);
        QTRY_VERIFY(t->visibleRendered());
        auto [first, last] = t->rowsInView();
        const int inView = last - first + 1;
        QVERIFY(inView > 1 && inView < 40);
        QCOMPARE(t->renderedCount(), inView);

        // A jump to the end: the rows passed over are never drawn.
        t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
        QTRY_VERIFY(t->visibleRendered());
        std::tie(first, last) = t->rowsInView();
        QCOMPARE(last, 299);
        QVERIFY2(t->renderedCount() <= 2 * inView + 2, qPrintable(QString::number(t->renderedCount())));

        // Through the whole column, a view's height at a time.
        for (int y = 0; y <= t->verticalScrollBar()->maximum(); y += t->viewport()->height()) {
            t->verticalScrollBar()->setValue(y);
            QTRY_VERIFY(t->visibleRendered());
            QVERIFY(t->cachedCount() <= PdfThumbnailViewControl::cacheLimit());
        }
        QVERIFY(t->renderedCount() >= 300);
        QCOMPARE(t->cachedCount(), PdfThumbnailViewControl::cacheLimit());

        // A drawn thumbnail is the page's picture, not a blank.
        QVERIFY(inked(t->viewport()));
    }
};

VAXO_TEST_MAIN(TstPdfView)
#include "tst_pdfview.moc"
