// One-chapter mode and the sorter on the novel of the corpus turned into a
// qxm book: the cores over the text alone (split, join, a row's chapter,
// the sorter's save text), then a real main window (offscreen) entering
// one-chapter mode, moving to the last chapter, typing, opening the sorter
// and returning to the whole book.
//
//     bench_onechapter [novel.txt] [copies]

#include "benchhome.h"
#include "chapters/onechaptercore.h"
#include "chapters/sortercore.h"
#include "corpusbook.h"
#include "window/window1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>

#include <cstdio>

namespace {
QElapsedTimer g_timer;

void report(const char *what)
{
    std::printf("%-44s %8.1f ms\n", what, g_timer.nsecsElapsed() / 1e6);
    g_timer.restart();
}
}  // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);

    const QString book = corpusbook::bookFromArguments(argc, argv);
    if (book.isEmpty())
        return 1;
    const QString eol = QStringLiteral("\n");
    std::printf("book of %lld chars\n", (long long)book.size());

    g_timer.start();
    const QStringList chapters = onechapter::splitBook(book, eol);
    report("split into chapters");
    const QString joined = onechapter::joinBook(chapters, eol);
    report("join");
    const int sections = int(onechapter::sectionStarts(joined, eol).size());
    report("section starts");
    const int k = onechapter::chapterOfRow(chapters, sections, eol);
    report("chapter of the last row");
    QList<int> order;
    for (int i = int(chapters.size()) - 2; i >= 1; --i)
        order.append(i);
    const QString t = sorter::saveText(chapters, order, eol);
    report("sorter save text, order reversed");
    std::printf("%lld chapters, %d sections, last row in chapter %d, save text %lld chars\n",
                (long long)chapters.size() - 2, sections, k, (long long)t.size());

    Window1 w;
    w.open();  // no book file: the editor gets the text below
    w.resize(1300, 900);
    w.show();
    w.TextArea1->setText(u' ' + book);
    w.dotimer1action(BookSession::Refresh::Load);
    w.chaptermenu->setMenuValue(2);

    g_timer.restart();
    w.dooneorall(QStringLiteral("one"));
    report("enter one-chapter mode");
    w.dochaptermenugoto(w.chaptermenu->rowCount() - 2);
    report("go to the last row in one-chapter mode");
    QTextCursor c(w.TextArea1->document());
    for (int i = 0; i < 20; ++i)
        c.insertText(QStringLiteral("x"));
    report("20 keystrokes written back");
    w.dotabschaptersorter();
    report("open the sorter");
    w.lbsortonly(2);
    report("close the sorter");
    w.gvaf = FolderItem();  // the return saves nothing here
    w.dooneorall(QStringLiteral("all"));
    report("return to the whole book (no save)");
    return 0;
}
