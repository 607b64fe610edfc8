// The e-book part of the output run (its steps 3 to 12: the EPUB folder,
// the two HTML5 pages and the mobi set) on the novel of the corpus turned
// into a qxm book, through a real main window (offscreen) that has
// converted the book. Prints the median of several runs: the texts alone
// (the writers) and the whole part with the files written on the Desktop.
//
//     bench_export [novel.txt] [copies]
//
// Target: the whole part under 100 ms on a 2-core machine
// (taskset -c 0,1 bench_export). Every file goes through a save file that
// syncs its data to disk before the rename, so on a disk busy with other
// work the syncs dominate; TMPDIR=/dev/shm puts the Desktop on a memory
// file system and shows the program's own share.

#include "benchhome.h"
#include "benchtime.h"
#include "benchwindow.h"
#include "corpusbook.h"
#include "export/ebookset.h"
#include "export/picturelookup.h"
#include "qxm/blocktable.h"
#include "qxm/qxmconvert.h"
#include "window/window1.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    const QString book = corpusbook::bookFromArguments(argc, argv);
    if (book.isEmpty())
        return 1;

    Window1 w;
    w.open();  // no book file: the editor gets the text below
    w.TextArea1->setText(u' ' + book);
    w.session().setWhole(u' ' + book);
    w.dotimer1action(BookSession::Refresh::Load);  // the index, then the conversion
    // The conversion runs on a worker: the run reads what it delivers.
    if (!benchwindow::waitFor([&] { return !w.session().preview().page().isEmpty() && w.blockTable()->listCount() > 2; }, 120000)) {
        std::fprintf(stderr, "the book was not converted\n");
        return 1;
    }
    const int rows = w.blockTable()->listCount();
    std::printf("book of %lld chars: %d blocks, %d chapter rows, page of %lld chars\n", (long long)book.size(), rows,
                w.Listbox1->listCount(), (long long)w.ghall().size());

    std::vector<double> texts, whole;
    qsizetype written = 0;
    for (int run = 0; run < 7; ++run) {
        QStringList chapterRows;
        for (int r = 0; r < w.Listbox1->listCount(); ++r)
            chapterRows.append(w.Listbox1->cell(r, 0));
        QElapsedTimer t;
        t.start();
        const ebookset::Input in{.rows = w.blockTable()->rows(),
                                 .chapterRows = chapterRows,
                                 .ghall = w.ghall(),
                                 .booktitle = w.gbooktitle,
                                 .imagesUrl = qxm::imagesFolderUrl(w.gimagesfolder),
                                 .name = w.gmyfilename,
                                 .eol = w.geol,
                                 .pictures = picturelookup::in(w.gimagesfolder),
                                 .previous = {}};
        const std::vector<ebookset::Entry> entries = ebookset::entries(in);
        texts.push_back(t.nsecsElapsed() / 1e6);
        written = 0;
        for (const ebookset::Entry &e : entries)
            written += e.isBytes() ? e.bytes.size() : e.text.toUtf8().size();

        t.restart();
        const QStringList notWritten = w.dowriteebooks();
        whole.push_back(t.nsecsElapsed() / 1e6);
        if (!notWritten.isEmpty()) {
            std::fprintf(stderr, "not written: %s\n", qPrintable(notWritten.join(u'\n')));
            return 1;
        }
    }
    // A disk busy with other work shows in the second figure; the best run
    // tells what the machine itself needs.
    std::printf("e-book texts (writers alone): %.1f ms median, %.1f ms best of %zu\n", benchtime::median(texts),
                *std::min_element(texts.begin(), texts.end()), texts.size());
    std::printf("steps 3-12 (texts and %lld bytes written in 10 files): %.1f ms median, %.1f ms best of %zu\n",
                (long long)written, benchtime::median(whole), *std::min_element(whole.begin(), whole.end()),
                whole.size());
    return 0;
}
