// The layout pass with a book of about 1 MB in the editor: 200 steps of a
// live resize (the window's width and height changing by a few pixels each
// step), each a full pass, then the "resized" pass at the end; once with
// the editor at the start of the book and once in its middle. Prints the
// time per pass and of the layout arithmetic alone.
//
// Usage: bench_layout [book.txt]   (default: the corpus novel, repeated to
// about 1 MB)

#include "app/app.h"
#include "window/layoutcore.h"
#include "window/window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <cstdio>
#include <vector>

namespace {
QString bookText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return QString();
    }
    const QString one = QString::fromUtf8(f.readAll());
    QString text;
    text.reserve(1 << 20);
    do
        text += one;
    while (text.size() < (1 << 20) && qEnvironmentVariableIsEmpty("BENCH_SMALL"));
    if (text.size() > (1 << 20))
        text.truncate(1 << 20);
    return text;
}

// Lets the event loop run for ms milliseconds.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char **argv)
{
    vaxo::prepareEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral(VAXO_CORPUS "/pride-and-prejudice.txt");
    const QString text = bookText(path);
    if (text.isEmpty())
        return 1;

    Window1 w;
    w.TextArea1->setText(text);
    w.TextArea1->show();
    w.show();
    wait(300);
    w.gskipdoresize = 1;
    w.setWidth(1200);
    w.gskipdoresize = 0;
    w.setHeight(800);
    wait(200);
    std::printf("book: %lld characters\n", static_cast<long long>(w.TextArea1->document()->characterCount()));

    // 200 steps of a drag of the window's corner, out and back, crossing
    // the 900 and 1400 widths and the centre column's bounds; each step is
    // one full "resizing" pass, run inside the resize.
    const int steps = 200;
    const int menu = w.height() - w.Height();
    const auto sweep = [&](const char *label) {
        std::vector<double> pass;
        pass.reserve(steps);
        QElapsedTimer t;
        for (int i = 0; i < steps; ++i) {
            const int k = i < steps / 2 ? i : steps - i;
            t.start();
            w.resize(850 + 7 * k, 700 + 2 * k + menu);
            pass.push_back(t.nsecsElapsed() / 1e6);
            QCoreApplication::sendPostedEvents();
        }
        t.start();
        w.Event_Resized();
        const double resized = t.nsecsElapsed() / 1e6;
        const double total = std::accumulate(pass.begin(), pass.end(), 0.0);
        std::printf("%s: %d passes, mean %.3f ms, median %.3f ms, max %.3f ms per pass; "
                    "resized pass %.3f ms\n",
                    label, steps, total / steps, median(pass), *std::max_element(pass.begin(), pass.end()),
                    resized);
    };

    sweep("editor at the start of the book");
    // The caret (and so the view) in the middle of the book: a change of
    // the editor's width lays the text out again from the start down to
    // what is shown.
    QTextCursor middle(w.TextArea1->document());
    middle.setPosition(text.size() / 2);
    w.TextArea1->setTextCursor(middle);
    wait(200);
    sweep("editor in the middle of the book");

    std::vector<double> pure;
    layoutcore::Rects rects{};
    QElapsedTimer t;
    for (int i = 0; i < steps; ++i) {
        t.start();
        const layoutcore::Placement p = layoutcore::layoutPass(900 + i, 700 + i, rects);
        pure.push_back(t.nsecsElapsed() / 1e6);
        rects = p.rects;
    }
    std::printf("layout arithmetic alone: median %.4f ms per pass\n", median(pure));
    return 0;
}
