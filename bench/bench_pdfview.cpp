// The PDF panel on the novel's PDF (the one bench_pdfkit writes: 609 pages
// of Pride and Prejudice), in a real main window (offscreen) in a
// temporary home: from the start of the load to the first page painted in
// the view and to the thumbnail column ready (every thumbnail in view
// drawn), and the memory the load takes for a short and for the long PDF.
//
//     bench_pdfview [novel.txt] [runs]
//
// The PDFs are written with bench_pdfkit (beside this program in the
// build): the whole novel, and a short one from its first tenth.

#include "benchhome.h"
#include "corpusbook.h"
#include "kits/places.h"
#include "window/window1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfDocument>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kRun = QStringLiteral("vaxo--24-05-06--10-11-12");

// The process's resident memory in kB.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool inked(QWidget *w)
{
    const QImage shot = w->grab().toImage();
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (qGray(shot.pixel(x, y)) < 128)
                return true;
    return false;
}

bool writeWithKit(const QString &text, const QString &out)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_pdfkit"), {text, out});
    return p.waitForFinished(120000) && p.exitCode() == 0 && QFile::exists(out);
}

struct Figures {
    double firstPageMs = 0, thumbnailsMs = 0;
    int pages = 0, rendered = 0;
    long kbBefore = 0, kbLoaded = 0;
};

// One load of `pdf` as the load timer makes it, timed to the first page
// painted and to the thumbnails in view drawn.
Figures loadOnce(Window1 &w, const QString &pdf)
{
    const QString folder = Places::desktop().nativePath() + QStringLiteral("/howto-pdf");
    QDir().mkpath(folder);
    const QString target = folder + u'/' + kRun + QStringLiteral(".pdf");
    QFile::remove(target);
    QFile::copy(pdf, target);

    Figures f;
    f.kbBefore = residentKb();
    w.gdafilename = kRun;
    QElapsedTimer t;
    t.start();
    w.goload();
    while (f.firstPageMs == 0 || f.thumbnailsMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double now = t.nsecsElapsed() / 1e6;
        if (f.firstPageMs == 0 && inked(w.PDFView->viewport()))
            f.firstPageMs = now;
        if (f.thumbnailsMs == 0 && w.PDFThumbnailView->rowsInView().first >= 0 && w.PDFThumbnailView->visibleRendered())
            f.thumbnailsMs = now;
        if (now > 30000) {
            std::fprintf(stderr, "no page after 30 s\n");
            std::exit(1);
        }
    }
    f.pages = w.PDFView->document() ? w.PDFView->document()->pageCount() : 0;
    f.rendered = w.PDFThumbnailView->renderedCount();
    f.kbLoaded = residentKb();
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    const QString novelPath = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : corpusbook::defaultNovelPath();
    const QString longPdf = home.path() + QStringLiteral("/novel.pdf");
    const QString shortPdf = home.path() + QStringLiteral("/short.pdf");
    {
        QFile novel(novelPath);
        if (!novel.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(novelPath));
            return 1;
        }
        const QByteArray all = novel.readAll();
        QFile tenth(home.path() + QStringLiteral("/tenth.txt"));
        if (!tenth.open(QIODevice::WriteOnly) || tenth.write(all.left(all.size() / 10)) < 0)
            return 1;
        tenth.close();
        if (!writeWithKit(novelPath, longPdf) || !writeWithKit(tenth.fileName(), shortPdf)) {
            std::fprintf(stderr, "bench_pdfkit could not write the PDFs\n");
            return 1;
        }
    }

    Window1 w;
    w.gmyfilename = QStringLiteral("howto");
    w.openControls();
    w.resize(1300, 900);
    w.show();
    QCoreApplication::processEvents();

    // Memory first: the process's resident size after each load, short and
    // long in turn, after a warm-up load (the PDF library's own start-up
    // is not the panel's).
    loadOnce(w, shortPdf);
    for (const QString &pdf : {shortPdf, longPdf, shortPdf, longPdf}) {
        const Figures f = loadOnce(w, pdf);
        std::printf("memory: %3d pages loaded, resident %ld kB (%+ld kB over the load)\n", f.pages, f.kbLoaded,
                    f.kbLoaded - f.kbBefore);
    }

    for (int i = 0; i < runs; ++i) {
        const Figures f = loadOnce(w, longPdf);
        std::printf("%d pages: first page painted %.0f ms, thumbnails in view ready %.0f ms (%d drawn)  "
                    "(target < 500 ms)\n",
                    f.pages, f.firstPageMs, f.thumbnailsMs, f.rendered);
    }

    // The whole thumbnail column scrolled through: the pictures kept stay
    // at the column's limit.
    PdfThumbnailViewControl *t = w.PDFThumbnailView;
    const long before = residentKb();
    QElapsedTimer scroll;
    scroll.start();
    const auto [first, last] = t->rowsInView();
    for (int row = 0; row < t->model()->rowCount(); row += last - first + 1) {
        t->scrollTo(t->model()->index(row, 0), QAbstractItemView::PositionAtTop);
        while (!t->visibleRendered())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    std::printf("thumbnail column scrolled through in %.0f ms: %d drawn, %d kept (limit %d), resident %+ld kB\n",
                scroll.nsecsElapsed() / 1e6, t->renderedCount(), t->cachedCount(),
                PdfThumbnailViewControl::cacheLimit(), residentKb() - before);
    return 0;
}
