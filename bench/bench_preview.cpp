// From the conversion timer's tick to the book page visible in the
// preview, for the novel of the corpus turned into a qxm book, in a real
// main window (offscreen) in a temporary home: the first load of the page,
// a one-paragraph edit, a paragraph put in, and the render's page after
// each (median of the runs); where the time goes; and the memory of the
// program and its web processes over two rounds of 100 edits.
//
//     bench_preview [novel.txt] [runs] [edits]
//
// "Visible" is the end of the first frame after the page is in the view's
// document: a script asks for an animation frame and notes the time in a
// task after it.

#include "benchhome.h"
#include "benchtime.h"
#include "corpusbook.h"
#include "editing/mindmeldcore.h"
#include "kits/pagetemplate.h"
#include "kits/textfile.h"
#include "qxm/bookpage.h"
#include "qxm/qxmconvert.h"
#include "qxm/titleprotocol.h"
#include "window/window1.h"

#include "qxm/pagepatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextCursor>
#include <QTimer>
#include <QWebEnginePage>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using benchtime::median;

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Runs js in the page and waits for its value with the event loop running.
QVariant evaluate(QWebEngineView *view, const QString &js)
{
    struct Answer {
        QEventLoop loop;
        QVariant value;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    view->page()->runJavaScript(js, [answer](const QVariant &v) {
        answer->value = v;
        answer->done = true;
        answer->loop.quit();
    });
    QTimer::singleShot(20000, &answer->loop, &QEventLoop::quit);
    if (!answer->done)
        answer->loop.exec();
    return answer->value;
}

// What the view's document shows: 0 not (yet) the page with `marker` in
// chunk `chunk`, 1 the conversion's page of it (yellow), 2 the render's;
// then, in a document that the update changed in place, the time of the
// last change and the end of the first frame after it (else 0). A
// document still loading counts as not shown.
QString stateScript(int chunk, const QString &marker)
{
    return QStringLiteral("(function(){var c=document.getElementById('chunk%1');"
                          "if(document.readyState!=='complete'||!c||c.textContent.indexOf(%2)<0)return [0,0,0];"
                          "var s=/background:yellow/.test(document.body.getAttribute('style')||'')?1:2,"
                          "B=window.vaxoBench,ch=0,fr=0;if(B&&B.changes.length){ch=B.changes[B.changes.length-1];"
                          "for(var i=0;i<B.frames.length;i++)if(B.frames[i]>ch){fr=B.frames[i];break}}"
                          "return [s,ch,fr]})()")
        .arg(chunk)
        .arg(titles::jsString(marker));
}

// Notes the time of every change to the body and the end of every frame,
// until vaxoBench is cleared.
const QString kWatch = QStringLiteral(
    "(function(){var B=window.vaxoBench={changes:[],frames:[]},t=function(){return performance.timeOrigin+"
    "performance.now()};B.observer=new MutationObserver(function(){B.changes.push(t())});"
    "B.observer.observe(document.body,{childList:true,subtree:true});"
    "B.observer.observe(document.body,{attributes:true,attributeFilter:['style']});"
    "(function f(){requestAnimationFrame(function(){setTimeout(function(){B.frames.push(t())},0);"
    "if(window.vaxoBench===B)f()})})()})()");
const QString kUnwatch = QStringLiteral(
    "if(window.vaxoBench){window.vaxoBench.observer.disconnect();window.vaxoBench=null}");

// After a whole load: the end of the first frame after now.
const QString kMarkVisible = QStringLiteral(
    "window.vaxoBenchShown=0;requestAnimationFrame(function(){setTimeout(function(){"
    "window.vaxoBenchShown=performance.timeOrigin+performance.now()},0)})");

double markedVisible(QWebEngineView *view)
{
    evaluate(view, kMarkVisible);
    const double t0 = now();
    double v = 0;
    while ((v = evaluate(view, QStringLiteral("window.vaxoBenchShown")).toDouble()) <= 0 && now() - t0 < 20000)
        BenchHome::settle(1);
    return v;
}

// Where a whole load's time went, from the page's navigation timing.
const QString kNavigation = QStringLiteral(
    "(function(){var n=performance.getEntriesByType('navigation')[0];if(!n)return null;"
    "return [n.responseEnd,n.domInteractive,n.domContentLoadedEventEnd,n.loadEventEnd]})()");

struct Tick {
    double handler = 0;  // the tick's handler (conversion, assembly, hand-over)
    double firstShown = -1, firstVisible = -1;
    double renderShown = -1, renderVisible = -1;
    bool firstInPlace = false, renderInPlace = false;
    bool sawConversionPage = false;
};

// An edit has been made; the timer ticks. Follows the preview until the
// render's page of the edited text is visible. A page changed in place is
// visible at the end of the first frame after its change; a page loaded
// whole at the end of the first frame after it is found loaded.
Tick tick(Window1 &w, int chunk, const QString &marker)
{
    Tick r;
    HtmlView *view = w.HTMLViewer2;
    const QString state = stateScript(chunk, marker);
    evaluate(view, kWatch);
    const double t0 = now();
    QElapsedTimer handler;
    handler.start();
    w.timerconvert_Action(w.timerconvert);
    r.handler = handler.nsecsElapsed() / 1e6;
    // Polls until the page is found, and its first frame after the change.
    auto follow = [&](int wanted, double &shown, double &visible, bool &updatedInPlace) {
        while (now() - t0 < 60000) {
            const QVariantList s = evaluate(view, state).toList();
            const int at = s.value(0).toInt();
            if (at > wanted)
                return;
            if (at == wanted) {
                const double change = s.value(1).toDouble();
                if (shown < 0) {
                    shown = (change > 0 ? change : now()) - t0;
                    updatedInPlace = view->lastUpdateInPlace();
                    if (change <= 0) {
                        visible = markedVisible(view) - t0;
                        return;
                    }
                }
                if (s.value(2).toDouble() > 0) {
                    visible = s.value(2).toDouble() - t0;
                    return;
                }
            }
            BenchHome::settle(1);
        }
    };
    follow(1, r.firstShown, r.firstVisible, r.firstInPlace);
    r.sawConversionPage = r.firstShown >= 0;
    follow(2, r.renderShown, r.renderVisible, r.renderInPlace);
    if (!r.sawConversionPage) {
        r.firstShown = r.renderShown;
        r.firstVisible = r.renderVisible;
        r.firstInPlace = r.renderInPlace;
    }
    evaluate(view, kUnwatch);
    return r;
}

// The RSS and PSS (MB) of this process and every process under it (the
// web engine's zygote, renderers and helpers).
struct Memory {
    double rss = 0, pss = 0;
    double programRss = 0, programPss = 0;  // this process alone
    int processes = 0;
};

double statusKb(const QString &file, const char *field)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble();
    return 0;
}

Memory memory()
{
    std::map<qint64, qint64> parent;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        parent[pid] = fields.value(1).toLongLong();
    }
    Memory m;
    const qint64 self = QCoreApplication::applicationPid();
    for (const auto &[pid, ppid] : parent) {
        qint64 p = pid;
        while (p > 1 && p != self)
            p = parent.count(p) ? parent[p] : 0;
        if (p != self)
            continue;
        ++m.processes;
        const double rss = statusKb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:") / 1024;
        const double pss = statusKb(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:") / 1024;
        m.rss += rss;
        m.pss += pss;
        if (pid == self) {
            m.programRss = rss;
            m.programPss = pss;
        }
    }
    return m;
}

// An edit of the paragraph around the text's point `share` (0..1): " word"
// at its end, or a new paragraph after it. Answers the chunk that shows it.
int edit(Window1 &w, double share, const QString &marker, bool newParagraph)
{
    const QString text = w.editorText();
    // The end of a paragraph that another follows (no chapter's break).
    qsizetype at = text.indexOf(QStringLiteral("\n\n"), qsizetype(text.size() * share));
    while (at > 0 && (text[at - 1] == u'\n' || text.mid(at + 2, 1) == QStringLiteral("\n")))
        at = text.indexOf(QStringLiteral("\n\n"), at + 2);
    QTextCursor c(w.TextArea1->document());
    c.setPosition(int(at));
    c.insertText(newParagraph ? QStringLiteral("\n\n") + marker + QStringLiteral(" begins a paragraph.")
                              : u' ' + marker);
    return mindmeld::breaksBefore(text.left(at), QStringLiteral("\n")) + (newParagraph ? 2 : 1);
}

void printTicks(const char *what, const std::vector<Tick> &ticks)
{
    std::vector<double> handler, first, firstVisible, render, renderVisible;
    int firstInPlace = 0, renderInPlace = 0, conversionPages = 0;
    for (const Tick &t : ticks) {
        handler.push_back(t.handler);
        first.push_back(t.firstShown);
        firstVisible.push_back(t.firstVisible);
        render.push_back(t.renderShown);
        renderVisible.push_back(t.renderVisible);
        firstInPlace += t.firstInPlace;
        renderInPlace += t.renderInPlace;
        conversionPages += t.sawConversionPage;
    }
    std::printf("%s (median of %zu):\n", what, ticks.size());
    std::printf("  the tick's handler (conversion, assembly, hand-over)  %6.0f ms\n", median(handler));
    std::printf("  tick -> conversion's page in the document             %6.0f ms  (%d of %zu shown at all, %d in place)\n",
                median(first), conversionPages, ticks.size(), firstInPlace);
    std::printf("  tick -> conversion's page visible                     %6.0f ms\n", median(firstVisible));
    std::printf("  tick -> render's page in the document                 %6.0f ms  (%d in place)\n", median(render),
                renderInPlace);
    std::printf("  tick -> render's page visible                         %6.0f ms\n", median(renderVisible));
}

}  // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    const QString novel = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : corpusbook::defaultNovelPath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    const int edits = argc > 3 ? std::max(0, atoi(argv[3])) : 100;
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
    HtmlView *view = w.HTMLViewer2;
    std::printf("book: %lld characters, page %lld characters, %d chunks\n", (long long)w.editorText().size(),
                (long long)w.ghall.size(), w.glbclastindexminus1);

    // Where the time of the conversion goes, without the window.
    {
        std::vector<double> convert, assemble, plan, write;
        const QString text = w.editorText();
        QString previous = w.ghall;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            qxm::ConvertInput in;
            in.text = text;
            in.eol = w.geol;
            const qxm::ConvertResult r = qxm::convert(in);
            convert.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            const QString page = bookpage::assemble(pageTemplateText(), r.rows, r.info, r.titleId, w.geol, true);
            assemble.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            const auto was = pagepatch::read(previous);
            const auto is = pagepatch::read(page);
            if (was && is)
                pagepatch::script(pagepatch::plan(*was, page, *is), page, 1, 2);
            plan.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            textfile::write(home.path() + QStringLiteral("/tmp/bench-page.html"), page);
            write.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("the split of one conversion (median of %d):\n", runs);
        std::printf("  conversion (qxm::convert)                              %6.1f ms\n", median(convert));
        std::printf("  page assembly (bookpage::assemble)                     %6.1f ms\n", median(assemble));
        std::printf("  reading both pages and planning the update in place    %6.1f ms\n", median(plan));
        std::printf("  writing the page to a file (a whole load's first step) %6.1f ms\n", median(write));
    }

    // The first load: the whole page into a view that shows another.
    {
        std::vector<double> shown, visible, response, parsed, contentLoaded, loaded;
        for (int i = 0; i < runs; ++i) {
            view->loadPage(titles::blackPage());
            while (!view->isLoaded())
                BenchHome::settle(5);
            const double t0 = now();
            view->loadPage(w.ghall);
            const QString ready = QStringLiteral("document.readyState==='complete'&&!!document.getElementById('button1')");
            while (!view->isLoaded() || !evaluate(view, ready).toBool())
                BenchHome::settle(1);
            shown.push_back(now() - t0);
            visible.push_back(markedVisible(view) - t0);
            const QVariantList n = evaluate(view, kNavigation).toList();
            if (n.size() == 4) {
                response.push_back(n[0].toDouble());
                parsed.push_back(n[1].toDouble() - n[0].toDouble());
                contentLoaded.push_back(n[2].toDouble() - n[1].toDouble());
                loaded.push_back(n[3].toDouble() - n[2].toDouble());
            }
        }
        std::printf("first load of the page, whole (median of %d):\n", runs);
        std::printf("  loadPage -> page loaded                               %6.0f ms\n", median(shown));
        std::printf("  loadPage -> visible                                   %6.0f ms\n", median(visible));
        std::printf("  of which, in the page: navigation to the file read    %6.0f ms\n", median(response));
        std::printf("                         parsing (to interactive)       %6.0f ms\n", median(parsed));
        std::printf("                         to DOMContentLoaded's end      %6.0f ms\n", median(contentLoaded));
        std::printf("                         to the load event's end        %6.0f ms\n", median(loaded));
    }
    BenchHome::settle(4000);

    // Edits, each ticked like the timer three seconds after it.
    int serial = 0;
    for (const bool newParagraph : {false, true}) {
        std::vector<Tick> ticks;
        for (int i = 0; i < runs; ++i) {
            const QString marker = QStringLiteral("Benchmark%1").arg(++serial);
            const int chunk = edit(w, 0.3 + 0.05 * i, marker, newParagraph);
            ticks.push_back(tick(w, chunk, marker));
            // The cross-check's reload comes 3 s after the render.
            BenchHome::settle(3500);
        }
        printTicks(newParagraph ? "a paragraph put in" : "a one-paragraph edit", ticks);
    }

    // Memory over many edits: two rounds of `edits`, one a second, each
    // measured after the page has settled. The first round warms the web engine's caches and
    // pools up; the second shows whether anything keeps growing.
    BenchHome::settle(4000);
    std::vector<Memory> rounds{memory()};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < edits; ++i) {
            const QString marker = QStringLiteral("Benchmark%1").arg(++serial);
            edit(w, 0.1 + 0.008 * (i % 100), marker, i % 4 == 3);
            // As the timer would, with time for the render's page; nothing
            // of the benchmark's own runs in the pages meanwhile.
            w.timerconvert_Action(w.timerconvert);
            BenchHome::settle(1000);
        }
        BenchHome::settle(5000);
        rounds.push_back(memory());
    }
    std::printf("memory of the program and its web processes, after 0, %d and %d edits:\n", edits, 2 * edits);
    for (size_t k = 0; k < rounds.size(); ++k) {
        const Memory &m = rounds[k];
        std::printf("  %4d edits: RSS %7.1f MB, PSS %7.1f MB (%d processes); the program alone RSS %6.1f MB, "
                    "PSS %6.1f MB\n",
                    int(k) * edits, m.rss, m.pss, m.processes, m.programRss, m.programPss);
    }
    return 0;
}
