// Drop to tab and the centre-column views on the novel of the corpus turned
// into a qxm book with a tab chapter at its end, in a real main window
// (offscreen): the planner alone, the whole command (editor reload, save,
// index and conversion), the raw view's source, and the html and raw views
// until their page has loaded.
//
//     bench_views [novel.txt] [copies]

#include "benchhome.h"
#include "convert/bookpageview.h"
#include "corpusbook.h"
#include "editing/textreset.h"
#include "views/centreviews.h"
#include "views/droptotab.h"
#include "window/window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextCursor>

#include <cstdio>

namespace {
double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Runs view() and waits for HTMLViewer3's page to finish loading.
double untilLoaded(Window1 &w, const std::function<void()> &view)
{
    QEventLoop loop;
    auto c = QObject::connect(w.HTMLViewer3, &HtmlView::pageLoaded, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    view();
    loop.exec();
    QObject::disconnect(c);
    return ms(t);
}
}  // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    QString book = corpusbook::bookFromArguments(argc, argv);
    if (book.isEmpty())
        return 1;
    book = u' ' + book.trimmed() + QStringLiteral("\n\n\n\n\n\nNotes-tab\n\nold note\n");
    if (!home.writeBook(book))
        return 1;

    Window1 w;
    w.open();
    w.show();
    BenchHome::settle(8000);
    std::printf("book of %lld characters, tab 1 \"%s\"\n", (long long)book.size(), qPrintable(w.fivetabs1->toolTip()));

    // A paragraph in the middle of the book.
    const QString text = w.TextArea1->text();
    const qsizetype from = text.indexOf(QStringLiteral("\n\n"), text.size() / 2) + 2;
    const qsizetype to = text.indexOf(QStringLiteral("\n\n"), from);

    QElapsedTimer t;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        const views::DropPlan plan =
            views::planDrop(text, from, to - from, 1, w.fivetabs1->toolTip(), QStringLiteral("\n"));
        std::printf("drop planned (%d) in %.1f ms\n", int(plan.outcome), ms(t));
    }
    for (int run = 0; run < 3; ++run) {
        t.restart();
        editing::textReset(w.TextArea1->shown(), text);
        std::printf("editor reload of the whole book: %.0f ms\n", ms(t));
    }

    QTextCursor c(w.TextArea1->document());
    c.setPosition(int(from));
    c.setPosition(int(to), QTextCursor::KeepAnchor);
    w.TextArea1->setTextCursor(c);
    t.restart();
    w.dodroptotab(1);
    std::printf("whole drop to tab (reload, save, index, conversion): %.0f ms\n", ms(t));

    for (int run = 0; run < 3; ++run) {
        t.restart();
        const QString raw = views::rawSource(w.ghall(), w.geol);
        std::printf("raw source of a %lld-character page: %lld characters in %.1f ms\n", (long long)w.ghall().size(),
                    (long long)raw.size(), ms(t));
    }
    for (int run = 0; run < 2; ++run) {
        std::printf("html view until loaded: %.0f ms\n", untilLoaded(w, [&] { w.dotabshtml(); }));
        std::printf("raw view until loaded: %.0f ms\n", untilLoaded(w, [&] { w.dotabsraw(); }));
    }
    return 0;
}
