// From the conversion timer's firing to the book page shown in the preview,
// for the novel of the corpus turned into a qxm book, in a real main window
// (offscreen) in a temporary home.
//
//     bench_preview [novel.txt] [runs]

#include "app/app.h"
#include "benchhome.h"
#include "corpusbook.h"
#include "kits/prompts.h"
#include "window/window1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    const QString novel = argc > 1 ? QString::fromLocal8Bit(argv[1]) : corpusbook::defaultNovelPath();
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    const QString book = corpusbook::readBook(novel);
    if (book.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(novel));
        return 1;
    }
    if (!home.writeBook(u' ' + book))
        return 1;

    Window1 w;
    w.open();
    w.show();

    // Let the start-up's own render and its page loads settle first.
    BenchHome::settle(8000);

    // For comparison: the same page loaded alone, without a conversion.
    {
        for (int i = 0; i < runs; ++i) {
            QEventLoop l;
            QObject::connect(w.HTMLViewer2, &HtmlView::pageLoaded, &l, &QEventLoop::quit);
            QElapsedTimer t;
            t.start();
            w.HTMLViewer2->loadPage(w.ghall);
            l.exec();
            std::printf("the page alone loaded in %.0f ms\n", t.nsecsElapsed() / 1e6);
        }
    }
    std::vector<double> first, settled;
    for (int i = 0; i < runs; ++i) {
        // An edit, then the timer's tick as three seconds after it.
        QTextCursor c(w.TextArea1->document());
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("x"));
        QEventLoop loop;
        QElapsedTimer t;
        double firstMs = -1;
        // The first page of this tick to finish loading (the conversion's
        // yellow page, unless the render's page replaced it first), then the
        // render's page, which is the one that stays.
        auto conn = QObject::connect(w.HTMLViewer2, &HtmlView::pageLoaded, &loop, [&](bool ok) {
            const QString &shown = w.HTMLViewer2->pageText();
            if (!ok || shown.isEmpty())
                return;
            if (firstMs < 0)
                firstMs = t.nsecsElapsed() / 1e6;
            if (!shown.contains(QStringLiteral("background:yellow")))
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        t.start();
        w.timerconvert_Action(w.timerconvert);
        const double convertMs = t.nsecsElapsed() / 1e6;
        loop.exec();
        QObject::disconnect(conn);
        first.push_back(firstMs);
        settled.push_back(t.nsecsElapsed() / 1e6);
        std::printf("run %d: converted in %.0f ms, first page shown after %.0f ms, render's page after %.0f ms "
                    "(page %lld chars, %d chunks)\n",
                    i + 1, convertMs, firstMs, settled.back(), (long long)w.ghall.size(), w.glbclastindexminus1);
        QEventLoop pause;
        QTimer::singleShot(4000, &pause, &QEventLoop::quit);  // the cross-check runs 3 s after the render
        pause.exec();
    }
    std::sort(first.begin(), first.end());
    std::sort(settled.begin(), settled.end());
    std::printf("median from the timer's tick to the first page shown: %.0f ms\n", first[first.size() / 2]);
    std::printf("median from the timer's tick to the render's page shown: %.0f ms\n", settled[settled.size() / 2]);
    return 0;
}
