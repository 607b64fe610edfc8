// The chapter index and the navigator on the novel of the corpus turned
// into a qxm book: the index of the text alone, one full index refresh of a
// real main window (offscreen, its conversion left out) and the jumps to
// the last and the middle chapter.
//
//     bench_chapters [novel.txt] [copies]

#include "app/app.h"
#include "chapters/chaptermodel.h"
#include "benchhome.h"
#include "corpusbook.h"
#include "kits/prompts.h"
#include "window/window1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    const QString book = corpusbook::bookFromArguments(argc, argv);
    if (book.isEmpty())
        return 1;

    QElapsedTimer t;
    t.start();
    const chapters::ChapterIndex index = chapters::buildIndex(book, QStringLiteral("\n"));
    std::printf("index of %lld chars: %d sections, %d words in %.1f ms\n", (long long)book.size(),
                index.sectionCount(), index.words, t.nsecsElapsed() / 1e6);

    Window1 w;
    w.open();  // no book file: the editor gets the text below
    w.resize(1300, 900);
    w.show();
    w.TextArea1->setText(u' ' + book);

    // The index of a text made and shown, as a refresh does for a text it
    // does not convert (a converted text's index is made beside its
    // conversion).
    for (int run = 0; run < 3; ++run) {
        w.TextArea1->setText(u' ' + book + QString(run, u'x'));
        const QString text = w.editorText();
        t.restart();
        w.showIndex(chapters::indexBook(text, w.geol), text);
        std::printf("full index refresh: %.0f ms\n", t.nsecsElapsed() / 1e6);
    }

    const int last = w.chaptermenu->rowCount() - 2;
    for (int row : {last, last / 2, 2}) {
        t.restart();
        w.dochaptermenugoto(row);
        std::printf("jump to row %d of %d: %.1f ms\n", row, last, t.nsecsElapsed() / 1e6);
    }
    return 0;
}
