// Opening the library with 33 covers of 3000 x 4000 pixels, in a real main
// window (offscreen) in a temporary home: the shelf fill as start-up runs
// it, the library command, and every cover picture read and on its canvas;
// then the 33 covers painted, and the library command again once the
// pictures are in (as when the author opens the shelf after start-up has
// read them in the background). Prints the median of several runs, and what
// of it the start-up itself waits for (the fill without the pictures).
//
//     bench_library [runs]

#include "benchhome.h"
#include "benchtime.h"
#include "window/window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {
// A cover that compresses like a photograph: gradients and a pattern.
QImage coverPicture()
{
    QImage img(3000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb((x * 255) / 3000, (y * 255) / 4000, ((x ^ y) * 7) & 255);
    }
    return img;
}
}  // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    // 33 books on five shelves, each with its cover.
    const QString wf = home.workingFolder();
    const QString first = wf + QStringLiteral("/cover.jpg");
    if (!coverPicture().save(first, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write the cover\n");
        return 1;
    }
    for (int i = 0; i < 33; ++i) {
        const QString shelf = QStringLiteral("shelf") + QChar(u'a' + i / 7);
        const QString book = QStringLiteral("book") + QChar(u'a' + i % 7);
        const QString dir = wf + u'/' + shelf + u'/' + book;
        QDir().mkpath(dir);
        if (!QFile::copy(first, dir + u'/' + book + QStringLiteral(".jpg"))) {
            std::fprintf(stderr, "cannot copy the cover\n");
            return 1;
        }
    }
    QFile::remove(first);

    Window1 w;
    w.gvaf = FolderItem(wf);
    w.show();
    w.gskipdoresize = 1;
    w.setWidth(1600);
    w.gskipdoresize = 0;
    w.setHeight(900);

    std::vector<double> opening, fillOnly, painting, entering;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        w.dofilllibrary();
        fillOnly.push_back(t.nsecsElapsed() / 1e6);
        w.dotabslibrary();
        while (w.coversLoading())
            app.processEvents(QEventLoop::WaitForMoreEvents);
        opening.push_back(t.nsecsElapsed() / 1e6);
        for (int k = 1; k <= 33; ++k) {
            if (w.bookonshelf[k]->backdrop().isNull()) {
                std::fprintf(stderr, "cover %d has no picture\n", k);
                return 1;
            }
        }
        QElapsedTimer p;
        p.start();
        for (int k = 1; k <= 33; ++k)
            w.bookonshelf[k]->repaint();
        painting.push_back(p.nsecsElapsed() / 1e6);
        w.dotabslibrary();  // out again
        // Entering again, the pictures long in (as after start-up).
        QElapsedTimer e;
        e.start();
        w.dotabslibrary();
        entering.push_back(e.nsecsElapsed() / 1e6);
        w.dotabslibrary();
    }
    const QSize read = w.bookonshelf[1]->backdrop().size();
    std::printf("library with 33 covers of 3000 x 4000 (read at %d x %d), %d runs, %d threads\n", read.width(),
                read.height(), runs, QThread::idealThreadCount());
    std::printf("  opening the shelf (fill, library view, every picture in): %.1f ms (median)\n",
                benchtime::median(opening));
    std::printf("  of which the start-up waits for (the fill alone):          %.1f ms\n", benchtime::median(fillOnly));
    std::printf("  painting the 33 covers:                                    %.1f ms\n", benchtime::median(painting));
    std::printf("  entering the library view, the pictures in:                %.1f ms\n", benchtime::median(entering));
    std::printf("  cover file size: %lld bytes\n",
                QFile(wf + QStringLiteral("/shelfa/booka/booka.jpg")).size());
    return 0;
}
