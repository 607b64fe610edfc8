// Converts the novel, turned into a qxm book, with the converter core and
// prints the median time next to the cmark program converting the same
// book written as Markdown, both measured in this run.
//
//     bench_convert [novel.txt] [runs]

#include "corpusbook.h"
#include "benchtime.h"
#include "qxm/blocktable.h"
#include "qxm/qxmconvert.h"
#include "window/window1state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {
using corpusbook::Chapter;
using corpusbook::chaptersOf;
using corpusbook::qxmBook;


// Builds the same chapters as Markdown for cmark: a level-one title and byline, then for each copy
// every chapter as a level-two heading followed by its paragraphs, each set off by a blank line.
// With copies 2 the whole chapter list repeats, headings included.
QString markdownBook(const std::vector<Chapter> &chapters, int copies)
{
    QString book = QStringLiteral("# Pride and Prejudice\n\nby Jane Austen\n");
    for (int c = 0; c < copies; ++c)
        for (const Chapter &ch : chapters) {
            book += QStringLiteral("\n## ") + ch.title + u'\n';
            for (const QString &p : ch.paragraphs)
                book += u'\n' + p + u'\n';
        }
    return book;
}


// The process's peak resident size so far, which getrusage reports in kilobytes on Linux. Being a
// peak, it never falls, so the 2x row's figure also covers the first book.
long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// One printed row: core and cmark are median milliseconds, and cmark stays 0 when no cmark program
// was found.
struct Figures {
    double core = 0, cmark = 0;
    qsizetype rows = 0, htmlChars = 0;
    long resultKb = 0;  // heap held by one conversion's result
};

// Bytes malloc currently has handed out (glibc's mallinfo2), in KB. Read before and after one
// conversion, the difference approximates what its result holds.
long heapInUseKb()
{
    return long(mallinfo2().uordblks / 1024);
}

Figures measure(const QString &qxm, const QString &markdownPath, const QString &cmark, int runs)
{
    Figures f;
    std::vector<double> core, mark;
    BlockTable table;
    // Each timed run includes handing the rows to the table, not only the conversion.
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        qxm::ConvertInput in;
        in.text = qxm;
        qxm::ConvertResult r = qxm::convert(in);
        table.setRows(std::move(r.rows));
        core.push_back(t.nsecsElapsed() / 1e6);
    }
    f.rows = table.listCount();
    {
        // The table is emptied before the baseline is read, so the difference below is meant to
        // cover only this one conversion.
        table.setRows({});
        const long before = heapInUseKb();
        qxm::ConvertInput in;
        in.text = qxm;
        qxm::ConvertResult r = qxm::convert(in);
        f.resultKb = heapInUseKb() - before;
        table.setRows(std::move(r.rows));
    }
    // Sums the HTML column's length over every row, the figure printed as html chars.
    for (const qxm::BlockRow &row : table.rows())
        f.htmlChars += row[Window1State::glbchtml].size();

    if (!cmark.isEmpty()) {
        for (int run = 0; run < runs; ++run) {
            QProcess p;
            // The output is discarded and each run starts a new process, so the cmark time
            // includes process start-up.
            p.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer t;
            t.start();
            p.start(cmark, {markdownPath});
            p.waitForFinished(-1);
            mark.push_back(t.nsecsElapsed() / 1e6);
        }
        f.cmark = benchtime::median(mark);
    }
    f.core = benchtime::median(core);
    return f;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An empty first argument also falls back to the corpus novel.
    const QString novelPath = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1])
                                       : QStringLiteral(VAXO_CORPUS "/pride-and-prejudice.txt");
    // Runs are at least 1: a zero or unparsable count becomes 1, and a missing one becomes 9.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    QFile file(novelPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(novelPath));
        return 1;
    }
    const std::vector<Chapter> chapters = chaptersOf(QString::fromUtf8(file.readAll()));
    const QString cmark = QStandardPaths::findExecutable(QStringLiteral("cmark"));
    if (cmark.isEmpty())
        std::printf("cmark not found: only the core is measured\n");

    QTemporaryDir dir;
    std::printf("%d chapters, median of %d runs\n", int(chapters.size()), runs);
    std::printf("%-6s %10s %8s %12s %10s %10s %7s %11s %10s\n", "book", "qxm chars", "rows", "html chars",
                "core ms", "cmark ms", "ratio", "result KB", "maxrss KB");
    // The novel once, then twice; each size gets its own Markdown file in the temporary folder for
    // cmark to read.
    for (int copies : {1, 2}) {
        const QString qxm = qxmBook(chapters, copies);
        const QString mdPath = dir.filePath(QStringLiteral("book%1.md").arg(copies));
        QFile md(mdPath);
        if (!md.open(QIODevice::WriteOnly) || md.write(markdownBook(chapters, copies).toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(mdPath));
            return 1;
        }
        md.close();
        const Figures f = measure(qxm, mdPath, cmark, runs);
        // The ratio is core over cmark, printed as 0 when cmark was not measured.
        std::printf("%-6s %10lld %8lld %12lld %10.1f %10.1f %7.2f %11ld %10ld\n",
                    copies == 1 ? "novel" : "2x", qlonglong(qxm.size()), qlonglong(f.rows),
                    qlonglong(f.htmlChars), f.core, f.cmark, f.cmark > 0 ? f.core / f.cmark : 0.0,
                    f.resultKb, maxRssKb());
    }
    return 0;
}
