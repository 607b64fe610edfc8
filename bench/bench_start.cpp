// From the program's start to the right-hand preview settled: the window
// opened on the corpus book (offscreen) and the preview showing the
// render's page, loaded (no longer the conversion's yellow page). Each run
// is a process of its own, so every run starts cold as the author's does.
//
//     bench_start [runs] [novel.txt]
//
// Prints each run and the median; run it under bench/underload.sh to see
// the same under load.

#include "benchhome.h"
#include "convert/bookpageview.h"
#include "corpusbook.h"
#include "window/window1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One start in this process: answers the milliseconds from main() to the
// settled preview (negative when it never settled within 300 s).
int startOnce(int argc, char **argv, const QString &novel, const QElapsedTimer &sinceMain)
{
    BenchHome home;
    QApplication app(argc, argv);
    const QString book = corpusbook::readBook(novel);
    if (book.isEmpty() || !home.writeBook(u' ' + book))
        return -2;
    Window1 w;
    w.open();
    w.show();
    double settled = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const QString page = w.HTMLViewer2->pageText();
        if (w.HTMLViewer2->isLoaded() && !page.isEmpty() && !page.contains(QStringLiteral("background:yellow"))) {
            settled = sinceMain.nsecsElapsed() / 1e6;
            app.quit();
        }
        if (sinceMain.elapsed() > 300000)
            app.quit();
    });
    poll.start(5);
    app.exec();
    return int(settled);
}

}  // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc > 1 && !std::strcmp(argv[1], "once")) {
        const QString novel = argc > 2 && argv[2][0] ? QString::fromLocal8Bit(argv[2]) : corpusbook::defaultNovelPath();
        const int ms = startOnce(argc, argv, novel, sinceMain);
        std::printf("settled %d\n", ms);
        return ms < 0 ? 1 : 0;
    }

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString novel = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::vector<int> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("once"), novel});
        p.waitForFinished(400000);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const int at = out.indexOf(QStringLiteral("settled "));
        const int ms = at >= 0 ? out.mid(at + 8).trimmed().toInt() : -1;
        std::printf("run %d: start -> right-hand preview settled %6d ms\n", i + 1, ms);
        std::fflush(stdout);
        if (ms >= 0)
            times.push_back(ms);
    }
    if (times.empty())
        return 1;
    std::sort(times.begin(), times.end());
    std::printf("median of %zu: %d ms (best %d, worst %d)\n", times.size(), times[times.size() / 2], times.front(),
                times.back());
    return 0;
}
