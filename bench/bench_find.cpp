// Find over the corpus book, four copies by default (about 2.7 million
// characters): the count alone; what the watch that tells a change of
// characters from a change of formats adds to a whole new text and to a
// format put on the whole text; then whole finds in a real editor
// (offscreen) with a common word, each counting every match, marking the
// next one and scrolling to it; then a keystroke after a find, with the
// events it causes, to show the editor stays responsive.
//
//     bench_find [novel.txt] [copies] [word]

#include "benchhome.h"
#include "corpusbook.h"
#include "editing/charwatch.h"
#include "editing/findcore.h"
#include "window/window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}
}  // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    const char *copiesArg = argc > 2 ? argv[2] : "4";
    char *args[] = {argv[0], argc > 1 ? argv[1] : const_cast<char *>(""), const_cast<char *>(copiesArg)};
    const QString book = corpusbook::bookFromArguments(3, args);
    if (book.isEmpty())
        return 1;
    const QString word = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("the");
    std::printf("book of %lld chars, find \"%s\"\n", (long long)book.size(), qPrintable(word));

    QElapsedTimer t;
    t.start();
    const findcore::Find counted = findcore::find(book, word, 0);
    std::printf("%-44s %8.1f ms  (%d matches)\n", "count and next match, text alone", ms(t), counted.count);

    // The watch that tells a change of characters from one of formats, on
    // a whole new text and on a format change of the whole text.
    for (bool watched : {false, true}) {
        QTextDocument doc;
        doc.documentLayout();
        if (watched)
            new CharWatch(&doc);
        t.restart();
        QTextCursor all(&doc);
        all.insertText(book);
        const double put = ms(t);
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setFontItalic(true);
        t.restart();
        all.mergeCharFormat(f);
        std::printf("%-44s %8.1f ms, whole-text format %.1f ms\n",
                    watched ? "document with the watch: text put in" : "document alone: text put in", put, ms(t));
    }

    Window1 w;
    w.open();  // no book file: the editor gets the text below
    w.resize(1300, 900);
    w.show();
    w.TextArea1->setVisible(true);
    w.TextArea1->setText(book);
    w.timerconvert->setMode(0);
    QApplication::processEvents();
    w.findbox->setText(word);

    t.restart();
    const QString text = w.editorText();
    std::printf("%-44s %8.1f ms\n", "editor text read", ms(t));

    t.restart();
    w.dofind();
    std::printf("%-44s %8.1f ms  (%s)\n", "first find (lays the text out)", ms(t), qPrintable(w.windowTitle()));
    t.restart();
    QApplication::processEvents();
    std::printf("%-44s %8.1f ms\n", "  events after it (paint)", ms(t));

    // Finds from places spread over the book.
    std::vector<double> finds;
    for (int i = 1; i <= 20; ++i) {
        QTextCursor c(w.TextArea1->document());
        c.setPosition(int(qint64(text.size()) * i / 21));
        w.TextArea1->setTextCursor(c);
        t.restart();
        w.dofind();
        finds.push_back(ms(t));
        QApplication::processEvents();
    }
    std::sort(finds.begin(), finds.end());
    std::printf("%-44s %8.1f ms median, %.1f ms max\n", "20 finds: count, mark and scroll", finds[finds.size() / 2],
                finds.back());

    // A keystroke after a find: the change and the events it brings.
    QTextCursor c = w.TextArea1->textCursor();
    t.restart();
    c.insertText(QStringLiteral("x"));
    QApplication::processEvents();
    std::printf("%-44s %8.1f ms\n", "keystroke after a find, with its events", ms(t));
    w.timerconvert->setMode(0);
    return 0;
}
