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
    QFile f(home.path() + "/Desktop/vaxo-folder/howto-40.qxm");
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write((u' ' + book).toUtf8());
    f.close();

    Window1 w;
    w.open();
    w.show();

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        // An edit, then the timer's tick as three seconds after it.
        QTextCursor c(w.TextArea1->document());
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("x"));
        QEventLoop loop;
        QObject::connect(w.HTMLViewer2, &HtmlView::pageLoaded, &loop, [&] {
            if (!w.HTMLViewer2->pageText().isEmpty())
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        w.timerconvert_Action(w.timerconvert);
        const double convertMs = t.nsecsElapsed() / 1e6;
        loop.exec();
        ms.push_back(t.nsecsElapsed() / 1e6);
        std::printf("run %d: converted in %.0f ms, page shown after %.0f ms (page %lld chars, %d chunks)\n", i + 1,
                    convertMs, ms.back(), (long long)w.ghall.size(), w.glbclastindexminus1);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("median from the timer's tick to the page shown: %.0f ms\n", ms[ms.size() / 2]);
    return 0;
}
