// Spell checking the novel of the corpus turned into a qxm book, from start
// to end, with Ignore at every stop (the novel's names are not in en_US):
// first the walk and the dictionary alone, then the spelling window over a
// real main window's editor (offscreen), as the author would drive it.
//
//     bench_spelling [novel.txt] [copies]

#include "benchhome.h"
#include "corpusbook.h"
#include "editing/spellcheckerkit.h"
#include "editing/spelldictionary.h"
#include "editing/spellingwindow.h"
#include "editing/spellwalk.h"
#include "window/window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>

#include <cstdio>

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    const QString book = corpusbook::bookFromArguments(argc, argv);
    if (book.isEmpty())
        return 1;

    // The walk and the dictionary: every word looked at once, every stop
    // ignored from then on.
    QElapsedTimer t;
    t.start();
    SpellDictionary dict(SpellDictionary::defaultFolder(), QStringLiteral("en_US"));
    const double loadMs = t.nsecsElapsed() / 1e6;
    if (!dict.isOpen()) {
        std::fprintf(stderr, "no en_US dictionary in %s\n", qPrintable(SpellDictionary::defaultFolder()));
        return 1;
    }
    QSet<QString> ignored;
    long long words = 0;
    int stops = 0;
    t.restart();
    const auto check = [&](QStringView w) {
        ++words;
        return dict.check(w) || ignored.contains(w.toString());
    };
    for (spellwalk::Word w = spellwalk::nextMisspelling(book, 0, check); w.found();
         w = spellwalk::nextMisspelling(book, w.end(), check)) {
        ++stops;
        ignored.insert(book.mid(w.position, w.length));
    }
    const double walkS = t.nsecsElapsed() / 1e9;
    std::printf("book: %lld chars; dictionary loaded in %.0f ms\n", (long long)book.size(), loadMs);
    std::printf("walk + dictionary: %lld words, %d stops in %.3f s (%.0f words/s)\n", words, stops, walkS,
                words / walkS);

    // The spelling window: Start, then Ignore at every stop until the
    // check ends at the top.
    Window1 w;
    w.open();
    w.resize(1300, 900);
    w.show();
    w.TextArea1->setText(u' ' + book);
    w.timerconvert->setMode(0);
    t.restart();
    w._spellcheck_Action();
    spelling::MainWindow *sw = spelling::MainWindow::existing();
    if (!sw) {
        std::fprintf(stderr, "the spelling window did not open\n");
        return 1;
    }
    int windowStops = 0;
    while (!sw->p->misspelling().isEmpty()) {
        ++windowStops;
        sw->IgnoreWord();
    }
    const double windowS = t.nsecsElapsed() / 1e9;
    std::printf("spelling window: %d stops in %.3f s (%.2f ms a stop), target < 2 s: %s\n", windowStops, windowS,
                windowS * 1e3 / qMax(1, windowStops), windowS < 2.0 ? "met" : "MISSED");
    sw->close();
    return 0;
}
