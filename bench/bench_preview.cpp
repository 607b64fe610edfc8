// From the conversion timer's tick to the book page visible in the
// preview, for the novel of the corpus turned into a qxm book, in a real
// main window (offscreen) in a temporary home.
//
//     bench_preview [novel.txt] [runs] [edits]   everything below (runs 7, edits 100)
//     bench_preview edits [N] [novel.txt]        N one-paragraph edits (7)
//     bench_preview memory [N] [novel.txt]       N edits (100), then the memory
//
// Everything: where the time of one conversion goes; the first load of the
// page; one-paragraph edits and paragraphs put in (median of the runs);
// the memory over two rounds of 100 edits.
//
// For every edit: tick -> the conversion's page in the preview's document
// and visible, tick -> the render's page; the whole loads each preview
// view started from the edit until the preview is quiet again (its
// cross-check's reload included); whether the edit was shown in place (no
// whole load of either view); whether the preview kept its place (the
// mind-meld takes it to the caret's paragraph before the edit; after it,
// the chunk at its top is that one or the caret's, never the top of the
// book). "Whole loads per edit" is their total over all edits.
//
// The preview is measured through the window's public members and the web
// views' own signals and scripts only, so the figures carry over when the
// preview's inner workings change. "Visible" is the end of the first frame
// after the page is in the view's document: a script asks for an
// animation frame and notes the time in a task after it.

#include "benchhome.h"
#include "benchmemory.h"
#include "benchtime.h"
#include "benchwindow.h"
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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextCursor>
#include <QTimer>
#include <QWebEnginePage>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using benchtime::median;
using benchwindow::LoadCounter;

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Runs the event loop until `done` answers true or ms have passed.
bool until(const std::function<bool()> &done, double ms)
{
    const double t0 = now();
    while (!done()) {
        if (now() - t0 > ms)
            return false;
        BenchHome::settle(5);
    }
    return true;
}

// The time of reading both pages and planning the update in place from
// the page shown (`previous`) to the new one: the one measurement that
// calls the preview's planner itself.
double planUpdateMs(const QByteArray &previous, const QByteArray &page)
{
    QElapsedTimer t;
    t.start();
    const auto was = pagepatch::read(previous);
    const auto is = pagepatch::read(page);
    if (was && is)
        pagepatch::script(pagepatch::plan(*was, page, *is), page, 1, 2);
    return t.nsecsElapsed() / 1e6;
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

// The chunk button at the top of the view ("" at the top of the page or in
// a page without buttons).
const QString kTopButton = QStringLiteral(
    "(function(){if(document.readyState!=='complete'||!document.body||(window.scrollY||0)<=0)return '';"
    "var b=document.querySelectorAll('button[id^=button]'),best='';"
    "for(var i=0;i<b.length;i++){if(b[i].getBoundingClientRect().top<2)best=b[i].id;else break}return best})()");

double markedVisible(QWebEngineView *view)
{
    evaluate(view, kMarkVisible);
    double v = 0;
    until([&] { return (v = evaluate(view, QStringLiteral("window.vaxoBenchShown")).toDouble()) > 0; }, 20000);
    return v;
}

// Where a whole load's time went, from the page's navigation timing.
const QString kNavigation = QStringLiteral(
    "(function(){var n=performance.getEntriesByType('navigation')[0];if(!n)return null;"
    "return [n.responseEnd,n.domInteractive,n.domContentLoadedEventEnd,n.loadEventEnd]})()");

struct Tick {
    double handler = 0;  // the tick's handler (as long as it holds the window)
    double firstShown = -1, firstVisible = -1;
    double renderShown = -1, renderVisible = -1;
    bool firstInPlace = false, renderInPlace = false;  // HTMLViewer2 showed it without a whole load
    bool sawConversionPage = false;
    std::array<int, 2> loads{};  // whole loads of each view, edit to quiet
    bool placeKept = false;
    // The button at the preview's top before the edit and after it, and
    // the caret's button after it.
    QString before, top, caret;
};

// An edit has been made; the timer ticks. Follows the preview until the
// render's page of the edited text is visible. A page changed in place is
// visible at the end of the first frame after its change; a page loaded
// whole at the end of the first frame after it is found loaded.
Tick tick(Window1 &w, const LoadCounter &loads, int chunk, const QString &marker)
{
    Tick r;
    QWebEngineView *view = benchwindow::previews(w)[0];
    const QString state = stateScript(chunk, marker);
    evaluate(view, kWatch);
    int loadsBefore = loads.count(0);
    const double t0 = now();
    QElapsedTimer handler;
    handler.start();
    w.timerconvert_Action(w.timerconvert);
    r.handler = handler.nsecsElapsed() / 1e6;
    // Polls until the page is found, and its first frame after the change.
    auto follow = [&](int wanted, double &shown, double &visible, bool &inPlace) {
        while (now() - t0 < 120000) {
            const QVariantList s = evaluate(view, state).toList();
            const int at = s.value(0).toInt();
            if (at > wanted)
                return;
            if (at == wanted) {
                const double change = s.value(1).toDouble();
                if (shown < 0) {
                    shown = (change > 0 ? change : now()) - t0;
                    inPlace = loads.count(0) == loadsBefore;
                    loadsBefore = loads.count(0);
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

// Waits until the previews are quiet after an edit's render: the
// cross-check's reload comes 3 s after it, then neither view is loading
// for half a second.
void awaitQuiet(Window1 &w)
{
    BenchHome::settle(3500);
    const auto views = benchwindow::previews(w);
    double quietSince = now();
    until(
        [&] {
            for (QWebEngineView *v : views)
                if (v->page()->isLoading())
                    quietSince = now();
            return now() - quietSince >= 500;
        },
        60000);
}

// The end of the paragraph around the text's point `share` (0..1) that
// another paragraph follows (no chapter's break).
qsizetype paragraphEnd(const QString &text, double share)
{
    qsizetype at = text.indexOf(QStringLiteral("\n\n"), qsizetype(text.size() * share));
    while (at > 0 && (text[at - 1] == u'\n' || text.mid(at + 2, 1) == QStringLiteral("\n")))
        at = text.indexOf(QStringLiteral("\n\n"), at + 2);
    return at;
}

void placeCaret(Window1 &w, qsizetype at)
{
    QTextCursor c = w.TextArea1->textCursor();
    c.setPosition(int(at));
    w.TextArea1->setTextCursor(c);
}

// Types at the editor's caret: " marker" at the end of the paragraph, or
// a new paragraph after it. Answers the chunk that shows the edit (the
// caret's chunk after it).
int type(Window1 &w, const QString &marker, bool newParagraph)
{
    QTextCursor c = w.TextArea1->textCursor();
    const int chunk = mindmeld::breaksBefore(w.editorText().left(c.position()), QStringLiteral("\n")) + (newParagraph ? 2 : 1);
    c.insertText(newParagraph ? QStringLiteral("\n\n") + marker + QStringLiteral(" begins a paragraph.")
                              : u' ' + marker);
    w.TextArea1->setTextCursor(c);
    return chunk;
}

// One edit as an author makes it: the caret goes to the paragraph around
// `share` and the mind-meld takes the preview there; the edit is typed,
// the timer ticks, the preview is followed until the render's page is
// visible and the previews are quiet again.
Tick measuredEdit(Window1 &w, const LoadCounter &loads, double share, const QString &marker, bool newParagraph)
{
    QWebEngineView *view = benchwindow::previews(w)[0];
    placeCaret(w, paragraphEnd(w.editorText(), share));
    w.domindmeld();
    const QString caretButton = QStringLiteral("button%1").arg(
        mindmeld::breaksBefore(w.editorText().left(w.TextArea1->textCursor().position()), QStringLiteral("\n")) + 1);
    until([&] { return evaluate(view, kTopButton).toString() == caretButton; }, 20000);
    BenchHome::settle(300);
    const QString topBefore = evaluate(view, kTopButton).toString();

    const std::array<int, 2> before{loads.count(0), loads.count(1)};
    const int chunk = type(w, marker, newParagraph);
    Tick r = tick(w, loads, chunk, marker);
    awaitQuiet(w);
    r.loads = {loads.count(0) - before[0], loads.count(1) - before[1]};
    r.before = topBefore;
    r.top = evaluate(view, kTopButton).toString();
    r.caret = QStringLiteral("button%1").arg(chunk);
    r.placeKept = !r.top.isEmpty() && (r.top == r.caret || r.top == r.before);
    return r;
}

void printTicks(const char *what, const std::vector<Tick> &ticks, bool eachEdit)
{
    std::vector<double> handler, first, firstVisible, render, renderVisible;
    int firstInPlace = 0, renderInPlace = 0, conversionPages = 0, inPlace = 0, placeKept = 0;
    std::array<int, 2> loads{};
    for (const Tick &t : ticks) {
        handler.push_back(t.handler);
        first.push_back(t.firstShown);
        firstVisible.push_back(t.firstVisible);
        render.push_back(t.renderShown);
        renderVisible.push_back(t.renderVisible);
        firstInPlace += t.firstInPlace;
        renderInPlace += t.renderInPlace;
        conversionPages += t.sawConversionPage;
        inPlace += t.loads[0] + t.loads[1] == 0;
        placeKept += t.placeKept;
        loads[0] += t.loads[0];
        loads[1] += t.loads[1];
    }
    const size_t n = ticks.size();
    std::printf("%s (median of %zu):\n", what, n);
    auto place = [](const Tick &t) {
        if (t.top == t.caret)
            return QStringLiteral("place kept");
        const QString top = t.top.isEmpty() ? QStringLiteral("the page's top") : t.top;
        return QStringLiteral("place %1 (%2 at the top; before the edit %3, the caret's %4)")
            .arg(t.placeKept ? QStringLiteral("kept") : QStringLiteral("LOST"), top, t.before, t.caret);
    };
    if (eachEdit)
        for (size_t k = 0; k < n; ++k) {
            const Tick &t = ticks[k];
            std::printf("  edit %2zu: conversion's page %6.0f ms (visible %6.0f), render's page %6.0f ms (visible %6.0f); "
                        "whole loads %d + %d; %s; %s\n",
                        k + 1, t.firstShown, t.firstVisible, t.renderShown, t.renderVisible, t.loads[0], t.loads[1],
                        t.loads[0] + t.loads[1] == 0 ? "in place" : "NOT in place", qPrintable(place(t)));
        }
    std::printf("  the tick's handler (as long as it holds the window)  %6.0f ms\n", median(handler));
    std::printf("  tick -> conversion's page in the document             %6.0f ms  (%d of %zu shown at all, %d in place)\n",
                median(first), conversionPages, n, firstInPlace);
    std::printf("  tick -> conversion's page visible                     %6.0f ms\n", median(firstVisible));
    std::printf("  tick -> render's page in the document                 %6.0f ms  (%d in place)\n", median(render),
                renderInPlace);
    std::printf("  tick -> render's page visible                         %6.0f ms\n", median(renderVisible));
    std::printf("  whole loads per edit                                  %6.2f     (%s %d, %s %d over %zu edits)\n",
                n ? double(loads[0] + loads[1]) / double(n) : 0.0, benchwindow::kPreviewNames[0], loads[0],
                benchwindow::kPreviewNames[1], loads[1], n);
    std::printf("  edits shown in place (no whole load of either view)   %6d of %zu\n", inPlace, n);
    std::printf("  edits after which the preview kept its place          %6d of %zu  (its top button where it was or at the caret)\n",
                placeKept, n);
}

// `count` edits one after another as the timer converts them, each given
// its render and a second; nothing of the benchmark's own runs in the
// pages meanwhile. Answers the whole loads of each view.
std::array<int, 2> editRun(Window1 &w, const LoadCounter &loads, int count, int &serial)
{
    const std::array<int, 2> before{loads.count(0), loads.count(1)};
    for (int i = 0; i < count; ++i) {
        const QString marker = QStringLiteral("Benchmark%1").arg(++serial);
        placeCaret(w, paragraphEnd(w.editorText(), 0.1 + 0.008 * (i % 100)));
        type(w, marker, i % 4 == 3);
        const QString text = w.editorText();
        w.timerconvert_Action(w.timerconvert);
        if (!benchwindow::waitFor([&] { return benchwindow::rendered(w, text); }, 120000))
            std::fprintf(stderr, "edit %d: the render of the edited text did not arrive within 120 s\n", i + 1);
        BenchHome::settle(1000);
    }
    BenchHome::settle(5000);
    return {loads.count(0) - before[0], loads.count(1) - before[1]};
}

void printMemory(int edits, const benchmemory::Memory &m)
{
    std::printf("  after %4d edits: %s\n", edits, benchmemory::line(m).c_str());
}

// Where the time of the conversion goes, without the window.
void conversionSplit(Window1 &w, const BenchHome &home, int runs)
{
    std::vector<double> convert, assemble, plan, write;
    const QString text = w.editorText();
    const QByteArray previous = w.session().preview().page();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        qxm::ConvertInput in;
        in.text = text;
        in.eol = w.geol;
        const qxm::ConvertResult r = qxm::convert(in);
        convert.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QByteArray page = bookpage::assemble(pageTemplateText(), r.rows, r.info, r.titleId, w.geol, true);
        assemble.push_back(t.nsecsElapsed() / 1e6);
        plan.push_back(planUpdateMs(previous, page));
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

// The first load: the preview button closes the preview to the black page
// and opens it again on the book page, a whole load of the page.
void firstLoad(Window1 &w, int runs)
{
    QWebEngineView *view = benchwindow::previews(w)[0];
    const QString book = QStringLiteral("document.readyState==='complete'&&!!document.getElementById('button1')");
    std::vector<double> shown, visible, response, parsed, contentLoaded, loaded;
    for (int i = 0; i < runs; ++i) {
        w.previewbutton_Action(w.previewbutton);
        if (!until([&] { return !view->page()->isLoading() && !evaluate(view, book).toBool(); }, 60000))
            std::fprintf(stderr, "the preview did not close to the black page within 60 s\n");
        const double t0 = now();
        w.previewbutton_Action(w.previewbutton);
        if (!until([&] { return !view->page()->isLoading() && evaluate(view, book).toBool(); }, 120000))
            std::fprintf(stderr, "the preview did not show the book page within 120 s\n");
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
    std::printf("  preview button -> page loaded                         %6.0f ms\n", median(shown));
    std::printf("  preview button -> visible                             %6.0f ms\n", median(visible));
    std::printf("  of which, in the page: navigation to the file read    %6.0f ms\n", median(response));
    std::printf("                         parsing (to interactive)       %6.0f ms\n", median(parsed));
    std::printf("                         to DOMContentLoaded's end      %6.0f ms\n", median(contentLoaded));
    std::printf("                         to the load event's end        %6.0f ms\n", median(loaded));
}

}  // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    // bench_preview edits|memory [N] [novel.txt], or [novel.txt] [runs] [edits].
    const char *mode = argc > 1 && (!std::strcmp(argv[1], "edits") || !std::strcmp(argv[1], "memory")) ? argv[1] : "";
    const bool all = !*mode;
    const int novelArg = all ? 1 : 3;
    const QString novel = argc > novelArg && argv[novelArg][0] ? QString::fromLocal8Bit(argv[novelArg])
                                                               : corpusbook::defaultNovelPath();
    const int runs = all ? (argc > 2 ? std::max(1, atoi(argv[2])) : 7)
                         : (!std::strcmp(mode, "edits") ? (argc > 2 ? std::max(1, atoi(argv[2])) : 7) : 0);
    const int edits = all ? (argc > 3 ? std::max(0, atoi(argv[3])) : 100)
                          : (!std::strcmp(mode, "memory") ? (argc > 2 ? std::max(0, atoi(argv[2])) : 100) : 0);
    const QString book = corpusbook::readBook(novel);
    if (book.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(novel));
        return 1;
    }
    if (!home.writeBook(u' ' + book))
        return 1;

    Window1 w;
    const LoadCounter loads(w);
    w.open();
    w.show();
    // Let the start-up's own render and its page loads settle first.
    BenchHome::settle(8000);
    std::printf("book: %lld characters, page %lld characters, %d chunks\n", (long long)w.editorText().size(),
                (long long)w.session().preview().page().size(), bookpage::lastChunk(w.blockTable()->rows()));
    std::printf("whole loads at start-up: %s %d, %s %d\n", benchwindow::kPreviewNames[0], loads.count(0),
                benchwindow::kPreviewNames[1], loads.count(1));

    if (all) {
        conversionSplit(w, home, runs);
        firstLoad(w, runs);
        BenchHome::settle(4000);
    }

    // Edits, each ticked like the timer three seconds after it.
    int serial = 0;
    if (runs > 0) {
        std::vector<Tick> everyEdit;
        for (const bool newParagraph : all ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
            std::vector<Tick> ticks;
            for (int i = 0; i < runs; ++i) {
                const QString marker = QStringLiteral("Benchmark%1").arg(++serial);
                ticks.push_back(measuredEdit(w, loads, 0.3 + 0.05 * i, marker, newParagraph));
            }
            printTicks(newParagraph ? "a paragraph put in" : "a one-paragraph edit", ticks, true);
            everyEdit.insert(everyEdit.end(), ticks.begin(), ticks.end());
        }
        if (all) {
            int whole = 0;
            for (const Tick &t : everyEdit)
                whole += t.loads[0] + t.loads[1];
            std::printf("whole loads per edit over all %zu edits: %.2f\n", everyEdit.size(),
                        double(whole) / double(everyEdit.size()));
        }
    }

    // Memory over many edits, measured after the page has settled. In the
    // full run, two rounds: the first warms the web engine's caches and
    // pools up; the second shows whether anything keeps growing.
    if (edits > 0) {
        BenchHome::settle(4000);
        std::printf("memory of the program and of its web processes, one edit a second (its render waited for):\n");
        printMemory(0, benchmemory::now());
        for (int round = 1; round <= (all ? 2 : 1); ++round) {
            const std::array<int, 2> whole = editRun(w, loads, edits, serial);
            printMemory(round * edits, benchmemory::now());
            std::printf("  (whole loads per edit in these %d edits: %.2f; %s %d, %s %d)\n", edits,
                        double(whole[0] + whole[1]) / edits, benchwindow::kPreviewNames[0], whole[0],
                        benchwindow::kPreviewNames[1], whole[1]);
        }
    }
    return 0;
}
